/*
 * Checks the reading of a text file into a list of lines and the writing of such a list back, by
 * file name or through an open handle. Reading drops line ends and trailing blanks; writing adds
 * CR LF unless the texts are to go out as they are. A named file that cannot be used is told in a
 * message box, which a recorder catches here, and the caller also sees ok set to false or a result
 * of -1. A handle belongs to the caller, who opens and closes it.
 */
#include "library/base/line_arrays.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

#include "library/base/messages.h"
#include "platform/core/literal.h"
#include "platform/sys/files.h"
#include "platform/sys/message_box.h"
#include "tests/platform/sys/scratch_dir.h"
#include "tests/platform/sys/unprivileged_run.h"

namespace fs = std::filesystem;
namespace files = host::files;
using testing_files::asUnprivilegedUser;
using testing_files::ScratchDir;
using Lines = std::vector<std::string>;

TEST(AFILEREAD, ReadsLinesWithoutLineEndsAndTrailingBlanks) {
    ScratchDir dir;
    // Long enough to show a reader that works in fixed pieces and would return one line as
    // several.
    const std::string longLine(3000, 'x');
    struct Case {
        const char* what;
        std::string content;
        Lines lines;
    } cases[] = {
        {"three lines", "eins\r\nzwei\r\ndrei\r\n", {"eins", "zwei", "drei"}},
        {"no last line end", "eins\r\nzwei\r\ndrei", {"eins", "zwei", "drei"}},
        {"blanks", "  links  \r\nrechts   \n", {"  links", "rechts"}},
        {"long line", "a\r\n" + longLine + "\r\nb\r\n", {"a", longLine, "b"}},
        {"empty file", "", {}},
    };
    host::MessageBoxRecorder boxes;
    for (const auto& c : cases) {
        dir.write("t.txt", c.content);
        // Starts with the opposite of the expected result, so the check proves that AFILEREAD set
        // it.
        bool ok = false;
        EXPECT_EQ(AFILEREAD(dir / "t.txt", -1, &ok), c.lines) << c.what;
        EXPECT_TRUE(ok) << c.what;
    }
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST(AFILEREAD, MissingOrUnopenableFilesAreToldInAMessageBox) {
    ScratchDir dir;
    fs::create_directory(dir / "sub");
    host::MessageBoxRecorder boxes;
    bool ok = true;
    EXPECT_EQ(AFILEREAD(dir / "missing.txt", -1, &ok), Lines{});
    EXPECT_FALSE(ok);
    ok = true;
    // A directory is not accepted as a file and gets the same message as a missing one.
    EXPECT_EQ(AFILEREAD(dir / "sub", -1, &ok), Lines{});
    EXPECT_FALSE(ok);

    // The language holds for the whole process. It must go back to 1 afterwards, or later tests
    // would get German messages.
    SETLANGUAGE(4);
    AFILEREAD(dir / "missing.txt");
    SETLANGUAGE(1);

    auto shown = boxes.boxes();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].text, "Can not find file! <" + (dir / "missing.txt") + ">");
    EXPECT_EQ(shown[0].title, "Error");
    EXPECT_EQ(shown[1].text, "Can not find file! <" + (dir / "sub") + ">");
    EXPECT_EQ(shown[2].text, "Kann Datei nicht finden! <" + (dir / "missing.txt") + ">");
    EXPECT_EQ(shown[2].title, "Fehler");
}

TEST(AFILEREAD, AFileThatCannotBeOpenedShowsTheOpenMessage) {
    // Root can open a file whatever its permission bits say, so the check means something only for
    // an ordinary user. Without one the test ends here.
    if (!asUnprivilegedUser())
        return;
    ScratchDir dir;
    dir.write("secret.txt", "x\n");
    fs::permissions(dir / "secret.txt", fs::perms::none);
    host::MessageBoxRecorder boxes;
    bool ok = true;
    EXPECT_EQ(AFILEREAD(dir / "secret.txt", -1, &ok), Lines{});
    EXPECT_FALSE(ok);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "Can not open file! <" + (dir / "secret.txt") + ">");
}

TEST(AFILEREAD, ReadsThroughAnOpenHandleAndLeavesItOpen) {
    ScratchDir dir;
    dir.write("t.txt", "eins\r\nzwei\r\n");
    int h = files::open(dir / "t.txt");
    bool ok = false;
    EXPECT_EQ(AFILEREAD("", h, &ok), (Lines{"eins", "zwei"}));
    EXPECT_TRUE(ok);
    // The seek succeeds only on an open handle, so AFILEREAD has not closed it.
    EXPECT_GE(files::seek(h, 0), 0);
    files::close(h);
}

TEST(AFILEREAD, NoNameAndNoUsableHandleGiveNothingWithoutABox) {
    host::MessageBoxRecorder boxes;
    // Neither a name nor a handle counts as nothing to read, not as a failure, so ok becomes true.
    // A name of blanks is treated as no name.
    bool ok = false;
    EXPECT_EQ(AFILEREAD("", -1, &ok), Lines{});
    EXPECT_TRUE(ok);
    EXPECT_EQ(AFILEREAD("   ", -1, &ok), Lines{});
    EXPECT_TRUE(ok);
    // A handle that is not open is a failure the caller must see.
    for (int handle : {0, 4711}) {
        ok = true;
        EXPECT_EQ(AFILEREAD("", handle, &ok), Lines{});
        EXPECT_FALSE(ok) << handle;
    }
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST(AFILEWRITE, WritesTextsAsTheyAreOrAsLines) {
    ScratchDir dir;
    // The result is the number of bytes written. A text that already ends in a line feed gets no
    // second line end: "A\n", an empty text and "B" make 2 + 2 + 3 = 7 bytes.
    struct Case {
        const char* what;
        Lines lines;
        bool asIs;
        std::string content;
    } cases[] = {
        {"as lines", {"A", "B"}, false, "A\r\nB\r\n"},
        {"as is", {"A", "B"}, true, "AB"},
        {"own line feed kept", {"A\n", "", "B"}, false, "A\n\r\nB\r\n"},
        {"nothing", {}, false, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AFILEWRITE(dir / "out.txt", c.lines, c.asIs), int64_t(c.content.size())) << c.what;
        EXPECT_EQ(dir.read("out.txt"), c.content) << c.what;
    }
}

TEST(AFILEWRITE, WritesTheRangeOfIndexes) {
    ScratchDir dir;
    const Lines abc = {"a", "b", "c"};
    // Indexes count from 1 and include both ends. A start past the end, such as 5 of 3, falls back
    // to 1, as does one below 1, and an end of 9 becomes 3. The range 3 to 2 is empty but still
    // replaces the file, which held "b" from the case before.
    struct Case {
        std::optional<int64_t> first, last;
        std::string content;
    } cases[] = {
        {{}, {}, "abc"}, {2, {}, "bc"}, {5, {}, "abc"}, {{}, 9, "abc"},
        {2, 2, "b"},     {3, 2, ""},    {0, 1, "a"},    {-4, 2, "ab"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AFILEWRITE(dir / "out.txt", abc, true, c.first, c.last), int64_t(c.content.size()));
        EXPECT_EQ(dir.read("out.txt"), c.content);
    }
}

TEST(AFILEWRITE, AFileThatCannotBeReplacedIsToldAndKeepsItsContent) {
    ScratchDir dir;
    fs::create_directory(dir / "sub");
    host::MessageBoxRecorder boxes;
    EXPECT_EQ(AFILEWRITE(dir / "sub", {"x"}), -1);
    EXPECT_EQ(AFILEWRITE(dir / "nodir/x.txt", {"x"}), -1);
    ASSERT_EQ(boxes.boxes().size(), 2u);
    EXPECT_EQ(boxes.boxes()[0].text, "Can not create file! <" + (dir / "sub") + ">");
    EXPECT_EQ(boxes.boxes()[0].title, "Error");

    dir.write("keep.txt", "old\r\n");
    rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    // Going over the size limit raises SIGXFSZ, which by default ends the process. When it is
    // ignored, the write fails with an error that AFILEWRITE can report.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // Four bytes are fewer than the new text needs, so the write must fail. Only the soft limit is
    // lowered, which lets the old value be set again afterwards.
    small.rlim_cur = 4;
    ::setrlimit(RLIMIT_FSIZE, &small);
    int64_t result = AFILEWRITE(dir / "keep.txt", {"a much longer new content"}, false);
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(result, -1);
    // The old content survives whole, so the target must not be emptied before the new content has
    // been written completely.
    EXPECT_EQ(dir.read("keep.txt"), "old\r\n");
    EXPECT_EQ(boxes.boxes().size(), 3u);
}

TEST(AFILEWRITE, WritesThroughAHandleAtItsPositionAndNeverBeforeIt) {
    ScratchDir dir;
    dir.write("t.txt", "eins\nzwei\n");
    int h = files::open(dir / "t.txt", files::kReadWrite);
    // Offset 7 is five bytes of "eins\n" plus "zw". X and Y overwrite the "ei" that follows, the
    // rest stays, and the position ends at 9.
    files::seek(h, 7);
    EXPECT_EQ(AFILEWRITE("", {"X", "Y"}, true, {}, {}, h), 2);
    EXPECT_EQ(files::seek(h, 0, files::kFromCurrent), 9);
    files::close(h);
    EXPECT_EQ(dir.read("t.txt"), "eins\nzwXY\n");

    int w = files::create(dir / "w.txt");
    EXPECT_EQ(AFILEWRITE("", {"A", "B"}, false, {}, {}, w), 6);
    // Continues where the first write stopped, at byte 6, so the lines of both calls follow each
    // other.
    EXPECT_EQ(AFILEWRITE("", {"C"}, false, {}, {}, w), 3);
    files::close(w);
    EXPECT_EQ(dir.read("w.txt"), "A\r\nB\r\nC\r\n");

    EXPECT_EQ(AFILEWRITE("", {"A"}, false, {}, {}, 0), -1);
    // The handle was closed above, so its number no longer names an open file. With neither name
    // nor handle the write fails too, unlike AFILEREAD.
    EXPECT_EQ(AFILEWRITE("", {"A"}, false, {}, {}, w), -1);
    EXPECT_EQ(AFILEWRITE("", {"A"}), -1);
}

TEST(LineArrays, ARoundTripKeepsLongLinesWhole) {
    ScratchDir dir;
    // The two long lines have 2004 and 607 characters. The copy can match byte for byte because
    // each line ends in CR LF and none has trailing blanks, which reading would drop.
    std::string content =
        "[TEXT]\r\nBEM=" + std::string(2000, 'b') + "\r\n[EXE]\r\nEDITOR=" + std::string(600, 'e') + "\r\n";
    dir.write("in.txt", content);
    Lines lines = AFILEREAD(dir / "in.txt");
    ASSERT_EQ(lines.size(), 4u);
    AFILEWRITE(dir / "out.txt", lines, false);
    EXPECT_EQ(dir.read("out.txt"), content);
}
