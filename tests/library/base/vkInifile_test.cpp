/*
 * Checks the settings file class from in-memory lookup to the bytes on disk, using files in
 * scratch directories. A small subclass exposes the held lines, so a test can inject lines and
 * look up or change entries without a file, or read a file and compare what a save leaves behind.
 * Text is held in code page 850 with one string per line, and a save joins the lines with CR LF.
 * Most expectations follow from two rules: a new entry takes the place of its section's last line,
 * and names match whatever their case. The fixture near the end redirects the directories searched
 * for a bare file name, which is process-wide state it has to put back.
 */
#include "library/base/vkInifile.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "library/base/line_arrays.h"
#include "platform/core/cp850.h"
#include "platform/core/dates.h"
#include "platform/sys/directories.h"
#include "platform/sys/message_box.h"
#include "tests/platform/sys/scratch_dir.h"

namespace fs = std::filesystem;
using testing_files::EnvVar;
using testing_files::InDirectory;
using testing_files::ScratchDir;
using Lines = std::vector<std::string>;

namespace {

// The lines as the object holds them.
class Ini : public vkInifile {
public:
    using vkInifile::vkInifile;
    // Returns a reference into the object, so the result must not outlive it; a temporary Ini is
    // usable only within the same expression.
    const Lines& lines() const { return aLines; }
    // Replaces the lines only. The object gets no file name from this, so a test that saves
    // afterwards must call File() or pass a name to Write.
    void setLines(Lines lines) { aLines = std::move(lines); }
};

// Builds an object that has read no file, so lookup and change rules can be checked on exact
// lines.
Ini withLines(Lines lines) {
    Ini ini;
    ini.setLines(std::move(lines));
    return ini;
}

// Gives the bytes a save is expected to leave. The last line gets its CR LF too, so {"A", ""}
// becomes "A\r\n\r\n" and no lines give an empty string.
std::string crlf(const Lines& lines) {
    std::string out;
    for (const auto& line : lines)
        out += line + "\r\n";
    return out;
}

// WIDTHMAX stands before WIDTH so that a match on the start of a key would wrongly find 1024.
// WINDOW ends in an empty line and COLORS in an entry, which gives the insertion rule two
// different last lines to work on.
const Lines kExample = {"", "[WINDOW]", "WIDTHMAX=1024", "WIDTH=800", "", "[COLORS]", "BACK=15"};

// The value must hold an array, because the pointer is dereferenced unchecked; a lookup that gives
// plain text cannot be passed here.
std::vector<std::string> texts(const host::Value& array) {
    std::vector<std::string> out;
    for (const auto& v : *array.array())
        out.push_back(v.text());
    return out;
}

// Expects an array of arrays, each with the key at 0 and the value at 1, as GetSection returns
// them.
std::vector<std::pair<std::string, std::string>> pairs(const host::Value& array) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& v : *array.array())
        out.emplace_back((*v.array())[0].text(), (*v.array())[1].text());
    return out;
}

}  // namespace

TEST(vkInifile, WorkedExampleLookups) {
    Ini ini = withLines(kExample);
    EXPECT_EQ(ini.GetEntry("window", "width"), host::Value("800"));
    // The empty default counts as none, so the type letter decides the result: "N" turns the text
    // "800" into a number.
    host::Value width = ini.GetEntry("window", "width", {}, "N");
    EXPECT_TRUE(width.isNumber());
    EXPECT_EQ(width.number(), 800);
    EXPECT_EQ(ini.GetEntry("WINDOW", "HEIGHT", 600), host::Value(600));
    // With neither an entry nor a default, "N" gives 0. The lookup before it shows that a given
    // default wins instead.
    host::Value height = ini.GetEntry("WINDOW", "HEIGHT", {}, "N");
    EXPECT_TRUE(height.isNumber());
    EXPECT_EQ(height.number(), 0);
    EXPECT_EQ(ini.GetEntry("FONTS", "SIZE", 8), host::Value(8));
    // Without a key the whole section comes back as an array of its raw lines.
    EXPECT_EQ(texts(ini.GetEntry("COLORS")), Lines{"BACK=15"});
    EXPECT_EQ(ini.GetPathEntry("COLORS", "BACK"), host::Value("15/"));
    using P = std::vector<std::pair<std::string, std::string>>;
    // The empty line before [COLORS] still belongs to WINDOW and appears as a pair of empty texts.
    EXPECT_EQ(pairs(ini.GetSection("WINDOW")), (P{{"WIDTHMAX", "1024"}, {"WIDTH", "800"}, {"", ""}}));
}

TEST(vkInifile, WorkedExampleChangesAndWrite) {
    ScratchDir dir;
    Ini ini = withLines(kExample);
    // The lines were injected, so the name is set here; the Write below passes none and relies on
    // it.
    ini.File(dir / "example.ini");

    // WINDOW's last line is the empty one at index 4. The entry takes that index and pushes the
    // empty line down, so it stays between the sections. The key keeps the caller's spelling.
    ini.SetEntry("Window", "Height", 600);
    EXPECT_EQ(ini.lines(),
              (Lines{"", "[WINDOW]", "WIDTHMAX=1024", "WIDTH=800", "Height=600", "", "[COLORS]", "BACK=15"}));
    // BACK=15 is the last line of COLORS, so FORE goes in front of it and not at the end of the
    // file.
    ini.SetEntry("COLORS", "FORE", 1);
    EXPECT_EQ(ini.lines(), (Lines{"", "[WINDOW]", "WIDTHMAX=1024", "WIDTH=800", "Height=600", "", "[COLORS]",
                                  "FORE=1", "BACK=15"}));
    // An existing entry is replaced on its own line, including the key's spelling, and true is
    // stored as 1.
    ini.SetEntry("COLORS", "back", true);
    EXPECT_EQ(ini.lines()[8], "back=1");
    // A missing section is appended as an empty line, the header in capitals and then the entry:
    // three lines, making twelve.
    ini.SetEntry("fonts", "SIZE", 8);
    const Lines twelve = {"",         "[WINDOW]", "WIDTHMAX=1024", "WIDTH=800", "Height=600", "",
                          "[COLORS]", "FORE=1",   "back=1",        "",          "[FONTS]",    "SIZE=8"};
    EXPECT_EQ(ini.lines(), twelve);
    // WIDTH already exists, so 640 is ignored. The object's own address is returned even when
    // nothing changes.
    EXPECT_EQ(ini.SetDefault("WINDOW", "WIDTH", 640), &ini);
    EXPECT_EQ(ini.lines(), twelve);

    int64_t written = 0;
    ini.Write({}, &written);
    EXPECT_EQ(dir.read("example.ini"), crlf(twelve));
    // The count is in bytes and includes the line ends: 73 characters plus 12 times 2 gives 97.
    EXPECT_EQ(written, int64_t(crlf(twelve).size()));
}

TEST(vkInifile, SectionsAndKeysMatchInCapitalsButWholeKeysOnly) {
    // Each odd line sets up a lookup below: a key that begins with another key, a line with no
    // equal sign, a header with a blank in front, a section and a key given twice, and a header
    // with nothing after it.
    Ini ini = withLines({"[window]", "Key=Value", "WIDTHMAX=1024", "WIDTH=800", "ONLYKEY", " [OTHER]", "X=1",
                         "[DUP]", "A=first", "A=second", "[DUP]", "A=third", "[LAST]"});
    EXPECT_EQ(ini.GetEntry("WINDOW", "key"), host::Value("Value"));
    EXPECT_EQ(ini.GetEntry("window", "WIDTH"), host::Value("800"));
    EXPECT_EQ(ini.GetEntry("window", "WIDTHMAX"), host::Value("1024"));
    // The blank in the requested key is significant: "WIDTH " does not find WIDTH.
    EXPECT_EQ(ini.GetEntry("window", "WIDTH "), host::Value(""));
    // A line with no equal sign is no entry, so the default is returned as for a missing key.
    EXPECT_EQ(ini.GetEntry("window", "ONLYKEY", "dflt"), host::Value("dflt"));
    EXPECT_EQ(ini.GetEntry("window", "ONLYKEY"), host::Value(""));
    // A header with a blank in front is no header: its lines belong to the section before.
    EXPECT_EQ(ini.GetEntry("OTHER", "X", "none"), host::Value("none"));
    EXPECT_EQ(ini.GetEntry("WINDOW", "X"), host::Value("1"));
    // The first match wins, both among equal keys in one section and among sections of the same
    // name.
    EXPECT_EQ(ini.GetEntry("DUP", "A"), host::Value("first"));
    // A header on the last line is a missing section.
    EXPECT_EQ(ini.GetEntry("LAST", "A", 5), host::Value(5));
    EXPECT_EQ(ini.GetEntry("LAST"), host::Value(""));
    // An empty or blank section name gives empty text and ignores the default, unlike a section
    // that is merely missing.
    EXPECT_EQ(ini.GetEntry("", "A", 5), host::Value(""));
    EXPECT_EQ(ini.GetEntry("   ", "A", 5), host::Value(""));

    // A header followed directly by another header is a section that exists but is empty. Asked
    // for without a key it gives an empty array, where a header on the last line gives empty text.
    Ini empty = withLines({"[EMPTY]", "[NEXT]", "A=1"});
    EXPECT_EQ(empty.GetEntry("EMPTY", "A", 7), host::Value(7));
    EXPECT_EQ(texts(empty.GetEntry("EMPTY")), Lines{});
}

TEST(vkInifile, TypeLettersConvertValuesAndDefaultsComeBackAsTheyAre) {
    Ini ini = withLines(
        {"[S]", "ZERO=0", "ONE=1", "ON=ON", "OFF=OFF", "EMPTY=", "NUM= 12.50  ", "DAY=20240229", "LOW=7"});
    // The cases fix these rules: under "L" only "0", an empty value and a missing entry are false,
    // so "OFF" is true; a given default comes back unconverted, such as "dflt" under "L"; the
    // letters are case-sensitive, so "n" leaves "7" as text; and without a letter trailing blanks
    // go while leading ones stay, turning " 12.50  " into " 12.50".
    struct Case {
        const char* key;
        host::Value deflt;
        const char* type;
        host::Value expected;
    } cases[] = {
        {"ZERO", {}, "L", false},
        {"EMPTY", {}, "L", false},
        {"MISSING", {}, "L", false},
        {"ONE", {}, "L", true},
        {"ON", {}, "L", true},
        {"OFF", {}, "L", true},
        {"MISSING", "dflt", "L", "dflt"},
        {"EMPTY", "", "N", ""},
        {"MISSING", 9, "D", 9},
        {"DAY", {}, "D", host::makeDate(2024, 2, 29)},
        {"EMPTY", {}, "D", host::Date{}},
        {"LOW", {}, "n", "7"},
        {"LOW", {}, "X", "7"},
        {"NUM", {}, "", " 12.50"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ini.GetEntry("S", c.key, c.deflt, c.type), c.expected) << c.key << " " << c.type;
    host::Value num = ini.GetEntry("S", "NUM", {}, "N");
    EXPECT_EQ(num.number(), 12.5);
    // The number remembers the decimals written in the file: "12.50" equals 12.5 but keeps 2
    // places.
    EXPECT_EQ(num.decimals(), 2);
}

TEST(vkInifile, PathEntriesEndWithOneSeparator) {
    Ini ini = withLines({"[DATA]", "DBF=.\\DATA", "WIN=C:\\DATA\\", "LIN=/srv/data/", "BLANK=", "", "X"});
    // Only a value without a closing separator gets one, and it is "/" even where the path itself
    // uses backslashes. A value that ends in either kind is left alone.
    EXPECT_EQ(ini.GetPathEntry("DATA", "DBF"), host::Value(".\\DATA/"));
    EXPECT_EQ(ini.GetPathEntry("DATA", "WIN"), host::Value("C:\\DATA\\"));
    EXPECT_EQ(ini.GetPathEntry("DATA", "LIN"), host::Value("/srv/data/"));
    // With no entry and no default the result stays empty; adding a separator here would turn "no
    // path" into the root directory.
    EXPECT_EQ(ini.GetPathEntry("DATA", "MISSING"), host::Value(""));
    EXPECT_EQ(ini.GetPathEntry("DATA", "MISSING", ".\\DATA"), host::Value(".\\DATA/"));
    // Asked for without a key, every line of the section is treated as text to be closed, so
    // BLANK= becomes "BLANK=/" and the empty line "/".
    EXPECT_EQ(texts(ini.GetPathEntry("DATA")),
              (Lines{"DBF=.\\DATA/", "WIN=C:\\DATA\\", "LIN=/srv/data/", "BLANK=/", "/", "X/"}));
    // A default array gets its separators in a copy. The caller's own array must still read "a"
    // afterwards.
    host::Value mine = host::Value::array({"a", 5});
    host::Value got = ini.GetPathEntry("NONE", "K", mine);
    EXPECT_EQ(texts(got)[0], "a/");
    EXPECT_EQ((*mine.array())[0].text(), "a");
}

// The settings file takes its lines as AFILEREAD gives them: line ends of either kind, blanks at the
// ends of lines, empty lines, a last line with no line end, long lines.
TEST(vkInifile, ReadsTheLinesAFileReadGives) {
    const std::string contents[] = {
        "",
        "\r\n",
        "[OPTIONS]\r\nSOUND=ON\r\n",
        "[OPTIONS]\nSOUND=ON\n",
        "[OPTIONS]\r\nSOUND=ON",
        "[OPTIONS]   \r\n  SOUND=ON  \r\n\r\n\r\n",
        "\n\n[A]\n\nB=1 \r\n",
        "[A]\r\nB=x\ry\r\n",
        "[TEXT]\r\nBEM=" + std::string(5000, 'x') + "\r\nC=1",
    };
    for (const std::string& content : contents) {
        // Cut to 40 characters so that the content with the 5000-character line does not flood a
        // failure message.
        SCOPED_TRACE(testing::PrintToString(content.substr(0, 40)));
        ScratchDir dir;
        dir.write("VOROVOZ.INI", content);
        host::MessageBoxRecorder boxes;
        // The expected lines come from AFILEREAD on the same file, so this holds the two readers
        // to each other; no line list needs keeping beside the contents.
        EXPECT_EQ(Ini(dir / "VOROVOZ.INI").lines(), AFILEREAD(dir / "VOROVOZ.INI"));
        EXPECT_TRUE(boxes.boxes().empty());
    }
}

TEST(vkInifile, ValuesWithEqualSignsSurviveAWriteAndARead) {
    ScratchDir dir;
    Ini ini(dir / "v.ini");
    ini.SetEntry("TEXT", "BEM", "a=b==c ");
    ini.SetEntry("TEXT", "FORMEL", "x = y");
    ini.Write(dir / "v.ini");
    Ini again(dir / "v.ini");
    // Only the first equal sign separates key from value. The blank at the end of the stored value
    // is lost when it is read back.
    EXPECT_EQ(again.GetEntry("TEXT", "BEM"), host::Value("a=b==c"));
    EXPECT_EQ(again.GetEntry("TEXT", "FORMEL"), host::Value("x = y"));
    using P = std::vector<std::pair<std::string, std::string>>;
    // FORMEL comes first although it was set second, because it took the place of BEM, then the
    // section's last line.
    EXPECT_EQ(pairs(again.GetSection("TEXT")), (P{{"FORMEL", "x = y"}, {"BEM", "a=b==c"}}));
}

TEST(vkInifile, LineBreaksInValuesKeysOrSectionsCannotAddLinesOrSections) {
    ScratchDir dir;
    Ini ini(dir / "v.ini");
    ini.SetEntry("OPTIONS", "SOUND", "ON");
    // CR and LF each become one blank, so "Gruss\r\n[OPTIONS]" is stored as "Gruss  [OPTIONS]"
    // with two blanks and remains a single line.
    ini.SetEntry("TEXT", "BEM", "Gruss\r\n[OPTIONS]\r\nSOUND=OFF");
    ini.SetEntry("TEXT", "A\nB", "1");
    ini.SetEntry("X\n[OPTIONS", "K", "2");
    ini.SetEntry("TEXT", host::Value::array({"LIST=1\n[OPTIONS]"}));
    ini.Write();
    Ini again(dir / "v.ini");
    // Equal line counts before the save and after the read show that no value, key or section name
    // split into further lines.
    EXPECT_EQ(again.lines().size(), ini.lines().size());
    EXPECT_EQ(again.GetEntry("OPTIONS", "SOUND"), host::Value("ON"));
    EXPECT_EQ(again.GetEntry("TEXT", "BEM"), host::Value("Gruss  [OPTIONS]  SOUND=OFF"));
    EXPECT_EQ(again.GetEntry("TEXT", "A B"), host::Value("1"));
    EXPECT_EQ(again.GetEntry("X [OPTIONS", "K"), host::Value("2"));
    EXPECT_EQ(again.GetEntry("TEXT", "LIST"), host::Value("1 [OPTIONS]"));
}

// A new entry takes the place of its section's last line, whatever that line holds.
TEST(vkInifile, SetEntryAddsAndReplacesAsTheInsertionRuleSays) {
    Ini ini;
    ini.SetEntry("NEW", "KEY", "v");
    EXPECT_EQ(ini.lines(), (Lines{"", "[NEW]", "KEY=v"}));
    Ini made;
    for (const char* key : {"CLOSE", "TOOLTIP", "SOUND"})
        made.SetEntry("OPTIONS", key, "ON");
    // TOOLTIP pushes CLOSE down, then SOUND takes CLOSE's place again. The first key set therefore
    // ends up last.
    EXPECT_EQ(made.lines(), (Lines{"", "[OPTIONS]", "TOOLTIP=ON", "SOUND=ON", "CLOSE=ON"}));

    // GetEntry treats a header on the last line as a missing section, but SetEntry uses it: K goes
    // directly below it and no second [B] is added.
    Ini last = withLines({"[A]", "X=1", "[B]"});
    last.SetEntry("B", "K", "1");
    last.SetEntry("a", "Y", host::makeDate(2024, 1, 31));
    EXPECT_EQ(last.lines(), (Lines{"[A]", "Y=20240131", "X=1", "[B]", "K=1"}));

    // A's last line is the second of its two empty lines, so Y lands between them.
    Ini blanks = withLines({"[A]", "X=1", "", "", "[B]", "ohne Wert", ""});
    blanks.SetEntry("A", "Y", "2");
    blanks.SetEntry("B", "K", "3");
    EXPECT_EQ(blanks.lines(), (Lines{"[A]", "X=1", "", "Y=2", "", "[B]", "ohne Wert", "K=3", ""}));

    Ini onlyBlank = withLines({"[A]", "", "[B]"});
    onlyBlank.SetEntry("A", "K", "1");
    EXPECT_EQ(onlyBlank.lines(), (Lines{"[A]", "K=1", "", "[B]"}));

    // In an empty section the entry goes directly below its header, not into the next section. A
    // null value is written as "K=".
    Ini next = withLines({"[A]", "[B]", "X=1"});
    next.SetEntry("A", "K", host::Value());
    EXPECT_EQ(next.lines(), (Lines{"[A]", "K=", "[B]", "X=1"}));

    Ini arr = withLines({"[A]", "X=1", "Y=2", ""});
    // The items are applied in turn: Y=20 replaces Y=2, Z=3 is added before the empty line, z=4
    // then replaces Z=3 with its own spelling, and X=10 replaces X=1.
    arr.SetEntry("A", host::Value::array({"Y=20", "Z=3", "z=4", "X=10"}));
    EXPECT_EQ(arr.lines(), (Lines{"[A]", "X=10", "Y=20", "z=4", ""}));

    // For a section that does not exist yet, the array's items follow the new header in the order
    // given; the last-line rule does not reorder them.
    Ini fresh;
    fresh.SetEntry("S", host::Value::array({"A=1", "B=2"}));
    // A key that is neither text nor an array adds no entry, but the section header is still
    // created.
    fresh.SetEntry("T", 5, "x");
    EXPECT_EQ(fresh.lines(), (Lines{"", "[S]", "A=1", "B=2", "", "[T]"}));

    // An empty or blank section name is refused with nullptr and leaves the six lines as they
    // were.
    EXPECT_EQ(fresh.SetEntry("", "K", "v"), nullptr);
    EXPECT_EQ(fresh.SetEntry("  ", "K", "v"), nullptr);
    EXPECT_EQ(fresh.lines().size(), 6u);
}

TEST(vkInifile, SetDefaultKeepsEntriesThatExistEvenEmptyOnes) {
    Ini ini = withLines({"[A]", "X=", "Y=2", ""});
    ini.SetDefault("A", "X", "new");
    ini.SetDefault("A", host::Value::array({"Y=20", "Z=3"}));
    ini.SetDefault("B", "K", true);
    // X= counts as existing although it has no value. B gets its own empty line in front even
    // though the line before is already empty, hence two in a row.
    EXPECT_EQ(ini.lines(), (Lines{"[A]", "X=", "Y=2", "Z=3", "", "", "[B]", "K=1"}));
}

TEST(vkInifile, LinesOutsideSectionsAreKeptAndWrittenBack) {
    ScratchDir dir;
    dir.write("v.ini", "; Kommentar\r\n[A]\r\nX=1\r\nohne Gleichheitszeichen\r\n");
    Ini ini(dir / "v.ini");
    ini.SetEntry("A", "X", 2);
    ini.Write();
    EXPECT_EQ(dir.read("v.ini"), "; Kommentar\r\n[A]\r\nX=2\r\nohne Gleichheitszeichen\r\n");
}

TEST(vkInifile, ALongLineSurvivesARewriteUnchanged) {
    ScratchDir dir;
    std::string content = "[TEXT]\r\nBEM=" + std::string(1200, 'x') + "\r\n[OPTIONS]\r\nSOUND=ON\r\n";
    dir.write("v.ini", content);
    Ini ini(dir / "v.ini");
    EXPECT_EQ(ini.GetEntry("OPTIONS", "SOUND"), host::Value("ON"));
    ini.Write();
    EXPECT_EQ(dir.read("v.ini"), content);
}

TEST(vkInifile, WriteNeverLeavesAHalfWrittenFileAndReportsFailure) {
    ScratchDir dir;
    const std::string content = "[OPTIONS]\r\nSOUND=ON\r\n";
    dir.write("v.ini", content);
    Ini ini(dir / "v.ini");
    ini.SetEntry("TEXT", "BEM", std::string(500, 'b'));

    rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    // Writing past the size limit raises SIGXFSZ, which by default ends the process. Ignored, it
    // lets the write fail with an error that the save can report.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // 64 bytes are less than the 500-character entry needs, so the save breaks off partway. Only
    // the soft limit is lowered, so it can be raised again below.
    small.rlim_cur = 64;
    host::MessageBoxRecorder boxes;
    ::setrlimit(RLIMIT_FSIZE, &small);
    int64_t result = 0;
    ini.Write({}, &result);
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(result, -1);
    EXPECT_EQ(dir.read("v.ini"), content);
    // One entry means the failed save left no partial file beside the old one.
    EXPECT_EQ(dir.entryCount(), 1u);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "Can not create file! <" + (dir / "v.ini") + ">");

    // The failed save did not cost the object its changes: the same call succeeds once the limit
    // is restored.
    ini.Write({}, &result);
    EXPECT_EQ(result, int64_t(dir.read("v.ini").size()));
    EXPECT_EQ(Ini(dir / "v.ini").GetEntry("TEXT", "BEM"), host::Value(std::string(500, 'b')));
}

TEST(vkInifile, WriteWithoutAnyNameWritesNothing) {
    host::MessageBoxRecorder boxes;
    Ini ini;
    ini.SetEntry("A", "B", "C");
    int64_t result = 0;
    ini.Write({}, &result);
    // With neither a passed nor a held name the save gives -1 but shows no box, unlike a save that
    // fails on a named file.
    EXPECT_EQ(result, -1);
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST(vkInifile, WriteToAnotherNameStoresACopyAndKeepsTheHeldName) {
    ScratchDir dir;
    dir.write("a.ini", "[A]\r\nX=1\r\n");
    Ini ini(dir / "a.ini");
    ini.SetEntry("A", "X", 2);
    ini.Write(dir / "b.ini");
    EXPECT_EQ(ini.File(), dir / "a.ini");
    EXPECT_EQ(dir.read("a.ini"), "[A]\r\nX=1\r\n");
    EXPECT_EQ(dir.read("b.ini"), "[A]\r\nX=2\r\n");
}

TEST(vkInifile, ReadAgainAndUnderAnotherName) {
    ScratchDir dir;
    dir.write("a.ini", "[A]\r\nX=1\r\n");
    dir.write("b.ini", "[A]\r\nX=2\r\n[B]\r\n");
    Ini ini(dir / "a.ini");
    ini.SetEntry("A", "X", 9);
    int64_t count = 0;
    // When the named file does not exist, the held a.ini is read again. Its two lines replace the
    // memory, which drops the unsaved X=9.
    ini.Read(dir / "missing.ini", &count);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(ini.GetEntry("A", "X"), host::Value("1"));
    EXPECT_EQ(ini.Read(dir / "b.ini", &count).GetEntry("A", "X"), host::Value("2"));
    EXPECT_EQ(count, 3);
    // A successful read under another name also changes the held name, whereas Write to another
    // name leaves it alone.
    EXPECT_EQ(ini.File(), dir / "b.ini");

    Ini none(dir / "nothing.ini");
    EXPECT_TRUE(none.lines().empty());
    none.SetEntry("A", "X", 1);
    // If no file can be found at all, the count is -1 and the lines in memory are kept: the empty
    // line, [A] and X=1.
    none.Read({}, &count);
    EXPECT_EQ(count, -1);
    EXPECT_EQ(none.lines().size(), 3u);
    EXPECT_EQ(none.GetEntry("A", "X"), host::Value("1"));
}

TEST(vkInifile, AnUnreadableSettingsFileHasNoLinesAndIsTold) {
    ScratchDir dir;
    // A directory in the file's place makes both reading and saving fail, whichever user runs the
    // test.
    fs::create_directory(dir / "VOROVOZ.INI");
    host::MessageBoxRecorder boxes;
    Ini ini(dir / "VOROVOZ.INI");
    EXPECT_TRUE(ini.lines().empty());
    EXPECT_EQ(ini.GetEntry("OPTIONS", "SOUND", "ON"), host::Value("ON"));
    int64_t result = 0;
    ini.SetEntry("OPTIONS", "SOUND", "OFF");
    ini.Write({}, &result);
    EXPECT_EQ(result, -1);
    EXPECT_TRUE(fs::is_directory(dir / "VOROVOZ.INI"));
    // The single box belongs to the save; the read before it left the object empty without showing
    // one.
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "Can not create file! <" + (dir / "VOROVOZ.INI") + ">");
}

class GetIniFile : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(root_ / "cwd");
        fs::create_directories(root_ / "config");
        fs::create_directories(root_ / "etc");
        // Points the system directory into the scratch folder, so a settings file on the machine
        // running the tests cannot affect the results.
        host::dirs::setSystemDirectory(root_ / "etc");
    }
    // The override is process-wide, so it is cleared after each test to keep it from reaching
    // later ones.
    void TearDown() override { host::dirs::setSystemDirectory(std::nullopt); }

    // Must be declared before config_, whose initializer takes its path from here; members are
    // constructed in declaration order.
    ScratchDir root_;
    EnvVar config_{"XDG_CONFIG_HOME", (root_ / "config").c_str()};
};

TEST_F(GetIniFile, LooksInTheCurrentThenTheConfigurationThenTheSystemDirectory) {
    InDirectory in(root_ / "cwd");
    // A file found nowhere gives the name back unchanged, so a later save creates it in the
    // current directory.
    EXPECT_EQ(GETINIFILE("VOROVOZ.INI"), "VOROVOZ.INI");

    // The files are added from the last directory searched to the first, so each new one must win
    // over those already there. The result spells the name as asked for, although the file on disk
    // is in small letters, and opening it still works.
    root_.write("etc/vorovoz.ini", "[A]\r\nWHERE=etc\r\n");
    EXPECT_EQ(GETINIFILE("VOROVOZ.INI"), root_.path() + "/etc/VOROVOZ.INI");
    EXPECT_EQ(vkInifile("VOROVOZ.INI").GetEntry("A", "WHERE"), host::Value("etc"));

    root_.write("config/VOROVOZ.INI", "[A]\r\nWHERE=config\r\n");
    EXPECT_EQ(GETINIFILE("VOROVOZ.INI"), root_.path() + "/config/VOROVOZ.INI");
    EXPECT_EQ(vkInifile("VOROVOZ.INI").GetEntry("A", "WHERE"), host::Value("config"));

    root_.write("cwd/Vorovoz.ini", "[A]\r\nWHERE=cwd\r\n");
    EXPECT_EQ(GETINIFILE("VOROVOZ.INI"), fs::current_path().string() + "/VOROVOZ.INI");
    EXPECT_EQ(vkInifile("VOROVOZ.INI").GetEntry("A", "WHERE"), host::Value("cwd"));
}

TEST_F(GetIniFile, NamesWithDirectoriesOrDrivesAndNoName) {
    InDirectory in(root_ / "cwd");
    fs::create_directory(root_ / "cwd/sub");
    root_.write("cwd/sub/x.ini", "");
    root_.write("config/sub/y.ini", "");
    fs::create_directories(root_ / "config/sub");
    root_.write("config/sub/y.ini", "");
    EXPECT_EQ(GETINIFILE("sub\\x.ini"), "sub\\x.ini");
    // The file is not under the current directory, so the search carries the subdirectory along
    // into the configuration directory.
    EXPECT_EQ(GETINIFILE("sub/y.ini"), root_.path() + "/config/sub/y.ini");
    EXPECT_EQ(GETINIFILE("C:\\WINDOWS\\X.INI"), "C:\\WINDOWS\\X.INI");
    EXPECT_EQ(GETINIFILE(root_ / "cwd/sub/x.ini"), root_ / "cwd/sub/x.ini");
    // Empty, absent and non-text names all give an empty result instead of an error.
    EXPECT_EQ(GETINIFILE(""), "");
    EXPECT_EQ(GETINIFILE(), "");
    EXPECT_EQ(GETINIFILE(5), "");
}

TEST_F(GetIniFile, ASettingsDialogRoundTripInTheCurrentDirectory) {
    InDirectory in(root_ / "cwd");
    vkInifile first("VOROVOZ.INI");
    EXPECT_EQ(first.File(), "VOROVOZ.INI");
    first.SetEntry("OPTIONS", "SOUND", "OFF");
    int64_t result = 0;
    first.Write({}, &result);
    EXPECT_GT(result, 0);
    // The leading empty line is the one every new section gets, even as the first in the file.
    EXPECT_EQ(root_.read("cwd/VOROVOZ.INI"), "\r\n[OPTIONS]\r\nSOUND=OFF\r\n");
    vkInifile second("VOROVOZ.INI");
    // The first object held the bare name because no file existed; now the search finds the saved
    // one and gives its full path.
    EXPECT_EQ(second.File(), fs::current_path().string() + "/VOROVOZ.INI");
    EXPECT_EQ(second.GetEntry("OPTIONS", "SOUND", "ON"), host::Value("OFF"));
}

TEST(vkInifile, ClassObjectDerivesFromvkBaseFile) {
    vkInifile ini;
    EXPECT_TRUE(host::isDerivedFrom(ini, "vkBaseFile"));
    // The same address is required, not just an equal description: the object and VKINIFILE() must
    // share one class object.
    EXPECT_EQ(&ini.classObject(), &VKINIFILE());
}

TEST(vkInifile, AFileInUtf8IsReadAsTheSameCharacters) {
    struct Case {
        const char* name;
        std::string bytes;  // the DBF entry's value as the file holds it
    };
    // "./Daten für Müller" in code page 850 and in UTF-8; "ü" is 0x81 in the one, C3 BC in the other.
    const Case cases[] = {
        {"code page 850", "./Daten f\x81r M\x81ller"},
        {"UTF-8", "./Daten f\xc3\xbcr M\xc3\xbcller"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        dir.write("v.ini", "[DATA]\r\nDBF=" + c.bytes + "\r\n");
        Ini ini(dir / "v.ini");
        EXPECT_EQ(ini.GetEntry("DATA", "DBF"), host::Value("./Daten f\x81r M\x81ller"));
    }
    // Bytes that are not UTF-8 throughout leave the whole file code page 850.
    ScratchDir dir;
    // A lone 0x81 cannot start a UTF-8 character, so the later C3 BC is kept as two code page 850
    // characters and not joined into "ü".
    dir.write("v.ini", "[DATA]\r\nDBF=M\x81ller\r\nBEM=f\xc3\xbcr\r\n");
    Ini ini(dir / "v.ini");
    EXPECT_EQ(ini.GetEntry("DATA", "DBF"), host::Value("M\x81ller"));
    EXPECT_EQ(ini.GetEntry("DATA", "BEM"), host::Value("f\xc3\xbcr"));
}

// A file kept with a Linux editor stays UTF-8 through the settings dialog's save; one in code page
// 850 stays code page 850.
TEST(vkInifile, WriteKeepsTheEncodingTheFileWasReadIn) {
    struct Case {
        const char* name;
        std::string before;  // the file as found
        std::string after;   // the file after one entry changed and one added, both with umlauts
    };
    const Case cases[] = {
        {"UTF-8, a character code page 850 lacks on an untouched line",
         "[DATA]\r\nDBF=./Daten f\xc3\xbcr M\xc3\xbcller\r\n[TEXT]\r\nBEM=Preis in \xe2\x82\xac\r\nX=1\r\n",
         "[DATA]\r\nDBF=./Gr\xc3\xbc\xc3\x9f"
         "e\r\n[TEXT]\r\nBEM=Preis in "
         "\xe2\x82\xac\r\nNEU=\xc3\xa4\r\nX=1\r\n"},
        {"code page 850", "[DATA]\r\nDBF=./Daten f\x81r M\x81ller\r\n[TEXT]\r\nX=1\r\n",
         "[DATA]\r\nDBF=./Gr\x81\xe1"
         "e\r\n[TEXT]\r\nNEU=\x84\r\nX=1\r\n"},
        {"ASCII only, new umlauts in code page 850", "[DATA]\r\nDBF=./daten\r\n[TEXT]\r\nX=1\r\n",
         "[DATA]\r\nDBF=./Gr\x81\xe1"
         "e\r\n[TEXT]\r\nNEU=\x84\r\nX=1\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        dir.write("v.ini", c.before);
        Ini ini(dir / "v.ini");
        // Values are passed in code page 850 whatever the file's encoding; for the UTF-8 case the
        // save turns 0x81 into C3 BC and 0xE1 into C3 9F. The literal is split because the "e"
        // would otherwise be read as part of the hex escape.
        ini.SetEntry("DATA", "DBF",
                     "./Gr\x81\xe1"
                     "e");                    // "Grüße" in code page 850
        ini.SetEntry("TEXT", "NEU", "\x84");  // "ä"
        int64_t written = 0;
        ini.Write({}, &written);
        EXPECT_EQ(dir.read("v.ini"), c.after);
        // The count is of bytes in the file's encoding, so an umlaut counts twice in the UTF-8
        // case.
        EXPECT_EQ(written, int64_t(c.after.size()));
        EXPECT_EQ(Ini(dir / "v.ini").GetEntry("DATA", "DBF"), host::Value("./Gr\x81\xe1"
                                                                          "e"));
    }
}

// Each line of a UTF-8 file is written back with its own bytes: two lines that read alike in code
// page 850 (which lacks both dashes) stay apart, and a line the program sets is written as set,
// even where it reads like a line of the file.
TEST(vkInifile, EachLineOfAUtf8FileKeepsItsOwnBytes) {
    ScratchDir dir;
    const std::string enDash = "\xe2\x80\x93", emDash = "\xe2\x80\x94", euro = "\xe2\x82\xac";
    dir.write("v.ini", "; Trenner " + enDash + "\r\n; Trenner " + emDash +
                           "\r\n[DATA]\r\nDBF=./M\xc3\xbcller\r\n" + "[TEXT]\r\nBEM=Preis in " + euro +
                           "\r\n[ALT]\r\nX=1\r\n");
    Ini ini(dir / "v.ini");
    // The test depends on this: if the two dashes did not read alike, the lines could be told
    // apart by their text and nothing would be proved.
    ASSERT_EQ(ini.lines()[0], ini.lines()[1]);
    const std::string likeBem = ini.lines()[5];
    // Puts a line into [ALT] with the same text as the BEM line in [TEXT], so a save that looked
    // up original bytes by text alone would give it the euro sign.
    ini.SetEntry("ALT", host::Value::array({likeBem}));
    ini.SetEntry("DATA", "DBF",
                 "./Gr\x81\xe1"
                 "e");
    ini.Write();
    // The BEM line from the file keeps its euro sign, while its twin in [ALT] is converted from
    // the code page 850 text and so does not regain it.
    EXPECT_EQ(dir.read("v.ini"), "; Trenner " + enDash + "\r\n; Trenner " + emDash +
                                     "\r\n[DATA]\r\nDBF=./Gr\xc3\xbc\xc3\x9f"
                                     "e\r\n[TEXT]\r\nBEM=Preis in " +
                                     euro + "\r\n[ALT]\r\n" + host::cp850::toUtf8(likeBem) + "\r\nX=1\r\n");
}

// The settings file kept with the user's other files and linked into the program's folder.
TEST(vkInifile, ASettingsFileThatIsALinkIsSavedIntoTheFileItNames) {
    ScratchDir dir;
    fs::create_directory(dir / "config");
    dir.write("config/vorovoz.ini", "[OPTIONS]\r\nSOUND=ON\r\n");
    // The target is relative and is resolved from the link's own folder, not from the current
    // directory.
    fs::create_symlink("config/vorovoz.ini", dir / "VOROVOZ.INI");
    Ini ini(dir / "VOROVOZ.INI");
    ini.SetEntry("OPTIONS", "SOUND", "OFF");
    int64_t written = 0;
    ini.Write({}, &written);
    EXPECT_GT(written, 0);
    // The save must write through the link; replacing the link with a regular file would leave the
    // file in config with its old settings.
    EXPECT_TRUE(fs::is_symlink(dir / "VOROVOZ.INI"));
    EXPECT_EQ(dir.read("config/vorovoz.ini"), "[OPTIONS]\r\nSOUND=OFF\r\n");
    EXPECT_EQ(Ini(dir / "VOROVOZ.INI").GetEntry("OPTIONS", "SOUND"), host::Value("OFF"));
}
