/*
 * Splits file names into drive, path, name and extension through vkBaseFile and compares the parts
 * with tables of expected results. The rest covers how the stored name is set, kept or cleared,
 * and the class object.
 */
#include "library/base/vkBaseFile.h"

#include <gtest/gtest.h>

namespace {

// One input name followed by the five parts expected from it.
struct Parts {
    std::string name, fileName, baseName, extension, path, drive;
};

// Builds a new object for each name, so no case depends on another. The input is printed on
// failure because the loops give no other hint.
void expectParts(const Parts& p) {
    vkBaseFile file(p.name);
    EXPECT_EQ(file.FileName(), p.fileName) << p.name;
    EXPECT_EQ(file.Name(), p.baseName) << p.name;
    EXPECT_EQ(file.Extension(), p.extension) << p.name;
    EXPECT_EQ(file.Path(), p.path) << p.name;
    EXPECT_EQ(file.Drive(), p.drive) << p.name;
}

}  // namespace

TEST(vkBaseFile, WorkedExamples) {
    // The parts need not add up to the input: in "C:LISTE.TXT" no backslash ends the drive, so
    // "C:" appears both in the drive and in the file name.
    const Parts cases[] = {
        {"C:\\DATA\\LISTE.TXT", "LISTE.TXT", "LISTE", "TXT", "\\DATA\\", "C:"},
        {"LISTE.TXT", "LISTE.TXT", "LISTE", "TXT", "", ""},
        {"C:LISTE.TXT", "C:LISTE.TXT", "C:LISTE", "TXT", "", "C:"},
        {"\\DATA\\LISTE", "LISTE", "LISTE", "", "\\DATA\\", ""},
        // The point of a directory is no extension of the file in it.
        {"C:\\DATA.OLD\\LISTE", "LISTE", "LISTE", "", "\\DATA.OLD\\", "C:"},
        {"C:\\DATA\\A.B.TXT", "A.B.TXT", "A.B", "TXT", "\\DATA\\", "C:"},
    };
    for (const auto& c : cases)
        expectParts(c);
}

TEST(vkBaseFile, EdgeCases) {
    // Either kind of slash ends the path, even mixed in one name. A leading point leaves the base
    // name empty and makes the rest the extension. A server without a share is not taken as a
    // drive: the two backslashes become the path.
    const Parts cases[] = {
        {"", "", "", "", "", ""},
        {"\\DATA\\.profile", ".profile", "", "profile", "\\DATA\\", ""},
        {"C:\\DATA\\", "", "", "", "\\DATA\\", "C:"},
        // Linux names split alike.
        {"/srv/data/liste.txt", "liste.txt", "liste", "txt", "/srv/data/", ""},
        {"./DATA\\user.dbf", "user.dbf", "user", "dbf", "./DATA\\", ""},
        // Network names: the server is the drive part, the share belongs to the path.
        {"\\\\SERVER\\SHARE\\DIR\\A.TXT", "A.TXT", "A", "TXT", "\\SHARE\\DIR\\", "\\\\SERVER"},
        {"\\\\SERVER", "SERVER", "SERVER", "", "\\\\", ""},
    };
    for (const auto& c : cases)
        expectParts(c);
}

TEST(vkBaseFile, FileAnswersTheOldNameAndTakesOnlyANonEmptyOne) {
    vkBaseFile file("A.TXT");
    // The answer is the name held before the call, so a refused argument shows only in the next
    // answer. Blanks, 0 and false are refused like an empty text.
    EXPECT_EQ(file.File(""), "A.TXT");
    EXPECT_EQ(file.File("   "), "A.TXT");
    EXPECT_EQ(file.File(0), "A.TXT");
    EXPECT_EQ(file.File(false), "A.TXT");
    EXPECT_EQ(file.File("B.TXT"), "A.TXT");
    EXPECT_EQ(file.File(), "B.TXT");
}

TEST(vkBaseFile, InitAndCreateTakeTextsOnly) {
    vkBaseFile file(5);
    EXPECT_EQ(file.File(), "");
    file.Create("A.TXT");
    EXPECT_EQ(file.File(), "A.TXT");
    // Create with a number keeps the name, whereas Init without an argument clears it.
    file.Create(5);
    EXPECT_EQ(file.File(), "A.TXT");
    file.Init();
    EXPECT_EQ(file.File(), "");
}

TEST(vkBaseFile, ClassObject) {
    vkBaseFile file;
    // Compares addresses: the object must refer to the one shared class object, not to a copy.
    EXPECT_EQ(&file.classObject(), &VKBASEFILE());
    EXPECT_TRUE(host::isDerivedFrom(file, "VKBASEFILE"));
}
