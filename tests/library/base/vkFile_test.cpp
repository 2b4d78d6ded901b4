/*
 * Exercises vkFile, which reads a file line by line in both directions through a window of
 * adjustable size. The fixture writes a scratch file and opens it; forward() reads up to Eof and
 * backward() steps from the last line to Bof, so one table of contents serves both directions and
 * several window sizes. Further tests fix byte positions, the answers of Skip, raw reads and
 * writes, failed opens, and who closes a handle.
 */
#include "library/base/vkFile.h"

#include <gtest/gtest.h>

#include "platform/core/text.h"
#include "platform/sys/files.h"
#include "tests/platform/sys/scratch_dir.h"

namespace files = host::files;
using testing_files::ScratchDir;

namespace {

class vkFileTest : public ::testing::Test {
protected:
    // Opens a file of the given content with the given window (0: the default).
    vkFile& open(const std::string& content, int64_t window = 0) {
        dir_.write("t.txt", content);
        file_.Open(dir_ / "t.txt");
        if (window > 0)
            file_.SetBufferSize(window);
        return file_;
    }

    // Eof is asked before each read, so an empty file gives no lines. The trim removes the blanks
    // with which a last line without line end is filled up; a case with trailing blanks of its own
    // could not be checked this way.
    std::vector<std::string> forward() {
        std::vector<std::string> lines;
        while (!file_.Eof())
            lines.push_back(host::text::trimRight(file_.ReadLine()));
        return lines;
    }

    std::vector<std::string> backward() {
        std::vector<std::string> lines;
        file_.GoBottom();
        // Taken before the loop, because the loop steps first and would miss the last line.
        lines.push_back(file_.CurrentLine());
        for (;;) {
            file_.Skip(-1);
            // Bof turns true only on the step before the first line, and the first line stays
            // current then. Reading before this check would list it twice.
            if (file_.Bof())
                break;
            // Inserting at the front restores file order, so the result compares with the same
            // list as forward().
            lines.insert(lines.begin(), file_.CurrentLine());
        }
        return lines;
    }

    // Declared before file_, so file_ is destroyed first and closes its handle while the scratch
    // directory object still exists.
    ScratchDir dir_;
    vkFile file_;
};

// Far longer than the windows of 1 to 64 bytes, so the line has to be put together from many of
// them.
const std::string kLong(1500, 'L');

struct LinesCase {
    const char* what;
    std::string content;
    std::vector<std::string> lines;
};

// A line end closes a line and opens no further one: a single "\n" is one empty line, and
// "\n\nx\n\n" has four lines. A carriage return counts only directly before a line feed.
const LinesCase kLinesCases[] = {
    {"line feeds", "eins\nzwei\ndrei\n", {"eins", "zwei", "drei"}},
    {"carriage return and line feed", "eins\r\nzwei\r\ndrei\r\n", {"eins", "zwei", "drei"}},
    {"last line without line end", "eins\r\nzwei\r\ndrei", {"eins", "zwei", "drei"}},
    {"empty lines", "\n\nx\n\n", {"", "", "x", ""}},
    {"carriage return inside a line", "a\rb\r\nc\n", {"a\rb", "c"}},
    {"a line longer than the window", "kurz\n" + kLong + "\nende\n", {"kurz", kLong, "ende"}},
    {"a long last line without line end", "kurz\r\n" + kLong, {"kurz", kLong}},
    {"only a long line", kLong, {kLong}},
    {"a single line end", "\n", {""}},
};

}  // namespace

TEST_F(vkFileTest, ReadsEveryLineOnceForwardAtAnyWindowSize) {
    // 0 keeps the default window. A window of 1 cannot hold a carriage return and its line feed
    // together, and with 3 or 7 line ends fall at changing places in the window.
    for (int64_t window : {0, 1, 3, 7, 64}) {
        for (const auto& c : kLinesCases) {
            open(c.content, window);
            EXPECT_EQ(forward(), c.lines) << c.what << ", window " << window;
            EXPECT_TRUE(file_.Eof());
            file_.Close();
        }
    }
}

TEST_F(vkFileTest, ReadsEveryLineOnceBackwardAtAnyWindowSize) {
    for (int64_t window : {0, 1, 3, 7, 64}) {
        for (const auto& c : kLinesCases) {
            open(c.content, window);
            std::vector<std::string> got = backward();
            for (auto& line : got)
                line = host::text::trimRight(line);
            EXPECT_EQ(got, c.lines) << c.what << ", window " << window;
            EXPECT_TRUE(file_.Bof());
            // Stepping before the beginning leaves the position on the first line, at byte 0.
            EXPECT_EQ(file_.Recno(), 0);
            file_.Close();
        }
    }
}

TEST_F(vkFileTest, AnEmptyFileIsAtBeginningAndEndAtOnce) {
    open("");
    EXPECT_TRUE(file_.Eof());
    EXPECT_TRUE(file_.Bof());
    EXPECT_EQ(file_.CurrentLine(), "");
    EXPECT_EQ(file_.LineCount(), 0);
    EXPECT_EQ(file_.Skip(1), 0);
    EXPECT_EQ(file_.Skip(-1), 0);
    file_.GoBottom();
    EXPECT_TRUE(file_.Bof());
}

TEST_F(vkFileTest, ALastLineWithoutLineEndIsPaddedToTheWindowAndNotCounted) {
    open("ab\ncd", 0);
    // Called without an argument it only reports the window, here cut to the five bytes of the
    // file. That is also the width of the padding: "cd" gets three blanks.
    EXPECT_EQ(file_.SetBufferSize(), 5);
    file_.Skip();
    EXPECT_EQ(file_.CurrentLine(), "cd   ");
    EXPECT_EQ(file_.LineCount(), 1);
    // LineCount leaves the current line where it was.
    EXPECT_EQ(file_.Recno(), 3);
    EXPECT_EQ(file_.CurrentPos(), 3);
}

TEST_F(vkFileTest, StepsAtTheBeginningAndTheEnd) {
    open("eins\r\nzwei\r\ndrei\r\n");
    // Being before the first line counts as a place of its own. The step back answers -1 though
    // "eins" stays current, and the next step forward answers 2 though it moves one line. The end
    // works alike: from there one step back answers -2 and goes from "drei" to "zwei".
    EXPECT_EQ(file_.Skip(-1), -1);
    EXPECT_TRUE(file_.Bof());
    EXPECT_EQ(file_.CurrentLine(), "eins");
    EXPECT_EQ(file_.Skip(1), 2);
    EXPECT_EQ(file_.CurrentLine(), "zwei");
    // Recno is the byte offset of the line, not its number: "eins" and its two-byte line end take
    // bytes 0 to 5.
    EXPECT_EQ(file_.Recno(), 6);

    EXPECT_EQ(file_.Skip(1), 1);
    EXPECT_EQ(file_.CurrentLine(), "drei");
    EXPECT_EQ(file_.Skip(1), 1);
    EXPECT_TRUE(file_.Eof());
    EXPECT_EQ(file_.CurrentLine(), "drei");
    EXPECT_EQ(file_.Skip(1), 0);
    EXPECT_EQ(file_.Skip(-1), -2);
    EXPECT_EQ(file_.CurrentLine(), "zwei");
}

TEST_F(vkFileTest, FromTheEndOfAFileWithoutLastLineEndOneStepBackIsTheLineBeforeTheLast) {
    open("eins\nzwei\ndrei");
    while (!file_.Eof())
        file_.Skip();
    EXPECT_EQ(file_.Skip(-1), -2);
    EXPECT_EQ(file_.CurrentLine(), "zwei");
}

TEST_F(vkFileTest, GoBottomMakesTheLastLineCurrentAndGoTopTheFirst) {
    std::string content;
    for (int i = 0; i < 100; ++i)
        content += "Zeile " + std::to_string(i) + "\r\n";
    open(content);
    file_.GoBottom();
    EXPECT_EQ(file_.CurrentLine(), "Zeile 99");
    // rfind gives the expected offset, as the lines differ in length.
    EXPECT_EQ(file_.Recno(), int64_t(content.rfind("Zeile 99")));
    EXPECT_EQ(file_.CurrentPos(), file_.Recno());
    EXPECT_EQ(file_.Skip(-2), -2);
    EXPECT_EQ(file_.CurrentLine(), "Zeile 97");
    file_.GoTop();
    EXPECT_EQ(file_.CurrentLine(), "Zeile 0");
    EXPECT_EQ(file_.LineCount(), 100);
}

TEST_F(vkFileTest, GotoThenSkipZeroMakesTheLineHoldingThatByteCurrent) {
    // Goto sets a byte position only; Skip(0) then finds the line around it. The first line covers
    // bytes 0 to 4 with its line feed, so byte 4 still belongs to "eins" and byte 5 starts "zwei".
    // The window of 3 makes the search for the line start cross window borders.
    open("eins\nzwei\ndrei\n", 3);
    for (auto [byte, line, start] : {std::tuple{0, "eins", 0},
                                     {3, "eins", 0},
                                     {4, "eins", 0},
                                     {5, "zwei", 5},
                                     {8, "zwei", 5},
                                     {12, "drei", 10}}) {
        EXPECT_EQ(file_.Goto(byte), byte);
        EXPECT_EQ(file_.Skip(0), 0);
        EXPECT_EQ(file_.CurrentLine(), line) << byte;
        EXPECT_EQ(file_.Recno(), start) << byte;
        EXPECT_EQ(file_.CurrentPos(), start) << byte;
    }
}

TEST_F(vkFileTest, TheWindowShrinksToTheFileAndNeverGrowsPastIt) {
    open(std::string(99, 'x') + "\n");
    // The answer is the size before the call, so an effect shows only in the next one: 1000 is
    // held to the 100 bytes of the file, 0 and -5 change nothing, and the 10 appears only in the
    // last check.
    EXPECT_EQ(file_.SetBufferSize(1000), 100);
    EXPECT_EQ(file_.SetBufferSize(), 100);
    EXPECT_EQ(file_.SetBufferSize(0), 100);
    EXPECT_EQ(file_.SetBufferSize(-5), 100);
    EXPECT_EQ(file_.SetBufferSize(10), 100);
    EXPECT_EQ(file_.SetBufferSize(), 10);
}

TEST_F(vkFileTest, ALineFeedAloneAsSignKeepsCarriageReturns) {
    open("a\r\nb\r\n");
    // A new sign applies to the current line at once, without reading on.
    file_.EolSign("\n");
    EXPECT_EQ(file_.CurrentLine(), "a\r");
    file_.EolSign("\r\n");
    EXPECT_EQ(file_.CurrentLine(), "a");
    file_.EolSign("");
    EXPECT_EQ(file_.ReadLine(), "a");
}

TEST_F(vkFileTest, RawReadsAndWritesLeaveTheLineState) {
    open("eins\nzwei\n");
    std::string buffer(3, '.');
    // The buffer's length limits the read: ten bytes are asked for and three fit. ReadStr then
    // goes on from byte 3.
    EXPECT_EQ(file_.ReadByte(buffer, 10), 3);
    EXPECT_EQ(buffer, "ein");
    EXPECT_EQ(file_.ReadStr(4), "s\nzw");
    EXPECT_EQ(file_.CurrentLine(), "eins");
    EXPECT_EQ(file_.Recno(), 0);

    vkFile out;
    out.Create(dir_ / "out.txt");
    EXPECT_EQ(out.Error(), 0);
    EXPECT_EQ(out.Write("Hallo Welt"), 10);
    EXPECT_EQ(out.Write("Hallo Welt", 5), 5);
    // A count larger than the text is held to its length, so only two bytes are written.
    EXPECT_EQ(out.Write("xy", 99), 2);
    out.Close();
    EXPECT_EQ(dir_.read("out.txt"), "Hallo WeltHalloxy");
}

TEST_F(vkFileTest, FailedOpenOrCreateIsReportedThroughErrorAndAHandleBelowZero) {
    std::filesystem::create_directory(dir_ / "sub");
    struct Case {
        std::string name;
        int error;
    } cases[] = {{dir_ / "missing.txt", ENOENT}, {dir_ / "sub", EISDIR}, {"", ENOENT}};
    for (const auto& c : cases) {
        vkFile file;
        file.Open(c.name);
        EXPECT_LT(file.Handle(), 0) << c.name;
        EXPECT_EQ(file.Error(), c.error) << c.name;
        // After a failed open both ends are reported at once, so a loop that runs until Eof or Bof
        // stops immediately.
        EXPECT_TRUE(file.Eof());
        EXPECT_EQ(file.ReadLine(), "");
        file.Skip(-1);
        file.GoBottom();
        EXPECT_TRUE(file.Eof());
        EXPECT_TRUE(file.Bof());
        EXPECT_EQ(file.CurrentLine(), "");
        EXPECT_EQ(file.LineCount(), 0);
    }
    vkFile file;
    file.Create(dir_ / "nodir/x.txt");
    EXPECT_EQ(file.Error(), ENOENT);
    EXPECT_EQ(file.Write("x"), 0);
}

TEST_F(vkFileTest, CloseForgetsTheHandleSoNothingIsClosedTwice) {
    dir_.write("a.txt", "a\n");
    dir_.write("b.txt", "b\n");
    vkFile file;
    file.Open(dir_ / "a.txt");
    file.Close();
    // A number kept after Close could by then belong to another file, and a second Close would hit
    // that one.
    EXPECT_EQ(file.Handle(), -1);
    file.Close();

    int b = files::open(dir_ / "b.txt");
    {
        // The inner block ends the reader while b is still needed. The seek afterwards answers 0
        // only if the reader left the handle open.
        vkFile reader;
        reader.Handle(b);
        EXPECT_EQ(reader.CurrentLine(), "b");
    }
    // A handle given to the object stays the caller's.
    EXPECT_EQ(files::seek(b, 0), 0);
    files::close(b);
}

TEST_F(vkFileTest, OpenAgainOrEndingClosesTheHandleTheObjectOpened) {
    dir_.write("a.txt", "a\n");
    dir_.write("b.txt", "b\n");
    int first;
    {
        vkFile file;
        file.Open(dir_ / "a.txt");
        first = file.Handle();
        file.Open(dir_ / "b.txt");
        // A seek on a closed handle answers -1. This also relies on the second file having a
        // different handle number; otherwise the seek would reach b.txt.
        EXPECT_EQ(files::seek(first, 0), -1) << "the first handle leaked";
        // Kept outside the block so that it can be tested once the object is gone.
        first = file.Handle();
        EXPECT_EQ(file.CurrentLine(), "b");
    }
    EXPECT_EQ(files::seek(first, 0), -1) << "the handle outlived its object";
}

TEST_F(vkFileTest, AnAssignedHandleGoesOnFromTheLineThatHoldsItsPosition) {
    dir_.write("a.txt", "eins\nzwei\ndrei\n");
    int h = files::open(dir_ / "a.txt");
    vkFile file;
    // 0 and negative numbers are not accepted as handles; the answer is still the -1 of an object
    // without a file.
    EXPECT_EQ(file.Handle(0), -1);
    EXPECT_EQ(file.Handle(-3), -1);
    // Byte 7 lies inside "zwei", so that line becomes current and Recno goes back to its start at
    // 5.
    files::seek(h, 7);
    EXPECT_EQ(file.Handle(h), h);
    EXPECT_EQ(file.CurrentLine(), "zwei");
    EXPECT_EQ(file.Recno(), 5);
    // Taking the same handle again starts over from its position; it must not close it first.
    files::seek(h, 0);
    file.Handle(h);
    EXPECT_EQ(file.ReadLine(), "eins");
    EXPECT_EQ(file.ReadLine(), "zwei");
    // Closing succeeds only if the object has not already closed the handle it was given.
    EXPECT_TRUE(files::close(h));
}

TEST_F(vkFileTest, AWriteOnlyHandleKeepsItsPosition) {
    int h = files::create(dir_ / "w.txt");
    // Seven bytes leave the position in the middle of the second line. The handle cannot be read,
    // so no line start can be searched; moving back to byte 5 would let the next write replace
    // "zw" and give "eins\nei\n".
    files::write(h, "eins\nzw");
    vkFile file;
    file.Handle(h);
    EXPECT_EQ(file.CurrentPos(), 7);
    file.Write("ei\n");
    files::close(h);
    EXPECT_EQ(dir_.read("w.txt"), "eins\nzwei\n");
}

TEST_F(vkFileTest, ClassObjectDerivesFromvkBaseFile) {
    EXPECT_TRUE(VKFILE().isDerivedFrom("vkBaseFile"));
    EXPECT_EQ(&file_.classObject(), &VKFILE());
}
