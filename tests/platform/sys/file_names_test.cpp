/*
 * Checks how osPath turns a name in DOS style into one the file system knows: backslashes become
 * slashes, code page 850 becomes UTF-8, and each existing component takes its spelling from the
 * disk. The tests create files in a scratch directory and compare the resulting strings exactly.
 */
#include "platform/sys/file_names.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/core/literal.h"
#include "scratch_dir.h"

namespace fs = std::filesystem;
using host::files::osPath;
using testing_files::InDirectory;
using testing_files::ScratchDir;

TEST(OsPath, MatchesExistingComponentsWithoutRegardToCase) {
    ScratchDir dir;
    fs::create_directory(dir / "data");
    dir.write("data/user.dbf", "");

    struct Case {
        std::string name;
        std::string expected;
    } cases[] = {
        {dir / "DATA/USER.DBF", dir / "data/user.dbf"},
        {dir / "Data\\User.Dbf", dir / "data/user.dbf"},
        {dir / "data/user.dbf", dir / "data/user.dbf"},
        // From the first missing component on, the name stays as written.
        {dir / "DATA/NEW.NTX", dir / "data/NEW.NTX"},
        {dir / "NEU/USER.DBF", dir / "NEU/USER.DBF"},
        {dir / "DATA\\", dir / "data/"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(osPath(c.name), c.expected) << c.name;
}

TEST(OsPath, RelativeNamesStayRelativeToTheCurrentDirectory) {
    ScratchDir dir;
    fs::create_directory(dir / "Data");
    dir.write("Data/Liste.txt", "");
    InDirectory in(dir.path());
    // The leading ".\" is kept as "./" and the result is not made absolute.
    EXPECT_EQ(osPath(".\\DATA\\LISTE.TXT"), "./Data/Liste.txt");
    EXPECT_EQ(osPath("DATA/LISTE.TXT"), "Data/Liste.txt");
    EXPECT_EQ(osPath("VOROVOZ.INI"), "VOROVOZ.INI");
}

TEST(OsPath, PrefersTheExactNameAndElseTheFirstInByteOrder) {
    ScratchDir dir;
    dir.write("Liste.txt", "a");
    dir.write("LISTE.TXT", "b");
    EXPECT_EQ(osPath(dir / "Liste.txt"), dir / "Liste.txt");
    EXPECT_EQ(osPath(dir / "LISTE.TXT"), dir / "LISTE.TXT");
    // Neither file has exactly this name. LISTE.TXT wins because 'I' comes before 'i' in byte
    // order.
    EXPECT_EQ(osPath(dir / "liste.TXT"), dir / "LISTE.TXT");
}

TEST(OsPath, TurnsCodePage850NamesIntoUtf8AndMatchesUmlautsInEitherCase) {
    ScratchDir dir;
    dir.write("bücher.txt", "");
    EXPECT_EQ(osPath(dir.path() + "/" + "BÜCHER.TXT"_cp), dir / "bücher.txt");
    // No such file exists, so this name is only converted, while the line above also had to match
    // Ü with ü.
    EXPECT_EQ(osPath(dir.path() + "/" + "Größe.txt"_cp), dir / "Größe.txt");
    EXPECT_EQ(host::files::fromOsPath("Größe"), "Größe"_cp);
}

TEST(OsPath, EmptyNameIsEmpty) {
    EXPECT_EQ(osPath(""), "");
}
