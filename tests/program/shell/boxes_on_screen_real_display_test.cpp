// The longest boxes the program shows, at a real X server of 1,280 x 1,024 pixels as a buyer meets
// them: the box after a save another program's pack refused, and the box after a "Neu" that met an
// index another tool rewrote; and the library's own boxes, of long paths or over a window partly off
// the screen. Each lies whole on the screen, measured against it, and its lines are as long as a
// person reads at a glance: every word of the text is there, each line the text breaks stays one,
// and no line is cut at the box's edge.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/platform/db/perl_pack.h"
#include "tests/program/index_rewritten_in_place.h"
#include "tests/program/shell/clerk_day_fixture.h"
#include "tests/program/shell/xbase_files.h"

namespace {

const std::vector<std::string> kSupplierFields = {"LIEFNAME C 10", "NAME1 C 30", "NAME2 C 30", "STRASSE C 30",
                                                  "LKZ C 3",       "PLZ C 5",    "ORT C 20"};
constexpr int kScreenWidth = 1280, kScreenHeight = 1024;
// About 65 characters make a line a person reads at a glance; a line of longer words may reach a
// few more.
constexpr std::size_t kLongestLine = 75;
// The library's box keeps the lines its texts were laid out in by hand, of up to about 100
// characters of ordinary width; only longer ones break.
constexpr std::size_t kLongestLibraryLine = 115;

std::vector<std::string> split(const std::string& text, char at) {
    std::vector<std::string> pieces;
    std::stringstream in(text);
    for (std::string piece; std::getline(in, piece, at);)
        pieces.push_back(piece);
    return pieces;
}

std::size_t characters(const std::string& utf8) {
    std::size_t n = 0;
    for (char c : utf8)
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

class BoxesOnScreenTest : public ClerkDayTest {
protected:
    // The box in front, of that title: on the screen whole, as the model draws it, its lines none
    // longer than `longest` characters and none cut. Answers the text's own lines ("|" between) in
    // `text` and the lines shown in `shown`.
    static void measureWhole(display_test::Program& p, const std::string& title, const std::string& says,
                             std::size_t longest, std::string& text, std::vector<std::string>& shown) {
        ASSERT_EQ(waitModal(p, title)["modal"], title);
        text = askUntilHolding(p, "boxtext", says);
        // The window system shows the box a moment after the program made it.
        p.askUntil("where " + title, [](const std::string& answer) { return answer != "none"; });
        display_test::ScreenRect box = p.where(title);
        ASSERT_TRUE(box.valid()) << title;
        EXPECT_GE(box.x, 0) << box.width;
        EXPECT_GE(box.y, 0) << box.height;
        EXPECT_LE(box.x + box.width, kScreenWidth) << "x " << box.x << ", " << box.width << " px wide";
        EXPECT_LE(box.y + box.height, kScreenHeight) << "y " << box.y << ", " << box.height << " px high";
        EXPECT_EQ(p.waitScreenMatches(), "same") << p.probeDirectory();

        shown = split(p.ask("boxlines"), '|');
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.front(), "0") << "lines cut at the box's edge";
        shown.erase(shown.begin());
        for (const std::string& line : shown)
            EXPECT_LE(characters(line), longest) << line;
    }

    // The box in front, of that title: on the screen whole, as the model draws it, its text in lines
    // a person reads, none cut. Enter answers it.
    static void measureBox(display_test::Program& p, const std::string& title, const std::string& says) {
        std::string text;
        std::vector<std::string> shown;
        ASSERT_NO_FATAL_FAILURE(measureWhole(p, title, says, kLongestLine, text, shown));
        // Each of the text's own lines begins a shown line and runs on over the next ones, its words
        // as they stand.
        std::size_t at = 0;
        for (const std::string& own : split(text, '|')) {
            std::string joined;
            while (at < shown.size() && joined.size() < own.size())
                joined += (joined.empty() ? "" : " ") + shown[at++];
            EXPECT_EQ(joined, own);
        }
        EXPECT_EQ(at, shown.size()) << p.ask("boxlines");
        p.key({"Return"});
        p.waitUntil([&](const display_test::State& s) { return s["modal"] != title; });
    }

    // The library's box in front, of that title: on the screen whole, as the model draws it, its
    // text in lines a person follows, none cut; every character of its text is there in order, a
    // line broken only where the next line goes on. The box stays open.
    static void measureLibraryBox(display_test::Program& p, const std::string& title,
                                  const std::string& says) {
        std::string text;
        std::vector<std::string> shown;
        ASSERT_NO_FATAL_FAILURE(measureWhole(p, title, says, kLongestLibraryLine, text, shown));
        auto withoutLeadingBlanks = [](std::string s) { return s.erase(0, s.find_first_not_of(' ')); };
        std::size_t at = 0;
        for (const std::string& own : split(text, '|')) {
            std::string rest = withoutLeadingBlanks(own);
            do {
                ASSERT_LT(at, shown.size()) << "missing: " << rest;
                const std::string line = withoutLeadingBlanks(shown[at++]);
                ASSERT_EQ(rest.substr(0, line.size()), line) << p.ask("boxlines");
                rest = withoutLeadingBlanks(rest.substr(line.size()));
            } while (!rest.empty());
        }
        EXPECT_EQ(at, shown.size()) << p.ask("boxlines");
    }
};

TEST_F(BoxesOnScreenTest, TheLongestBoxesLieWholeOnTheScreenInLinesAPersonReads) {
    struct Case {
        const char* what;
        std::vector<std::vector<std::string>> suppliers;
        // Another program's work while the supplier window is open, then the user's keys.
        std::function<void(display_test::Program&)> meet;
        const char* says;
        // What leaves the window with nothing unsaved.
        std::function<void(display_test::Program&)> after;
    } cases[] = {
        {"a save another program's pack refused",
         {{"MEIER", "Meier KG", "", "", "D", "80331", "Muenchen"},
          {"NORD", "Nord AG", "", "", "D", "20095", "Hamburg"},
          {"ZETA", "Zeta eG", "", "", "D", "50667", "Koeln"},
          {"ALPHA", "Alpha GmbH", "", "", "D", "10115", "Berlin"},
          {"BRAUN", "Braun OHG", "", "", "D", "01067", "Dresden"}},
         [this](display_test::Program& p) {
             EXPECT_EQ(typeInto(p, "Lieferanten", "Name2", "Werk", "Werk", "Lieferanten [geändert]"), "Werk");
             host::ProgramResult pack = host::runProgram(
                 {"perl", "-e", host::db::test::kPerlAppendDeleteAndPack, dir + "/data/LIEF.DBF"});
             ASSERT_EQ(pack.exitCode, 0) << pack.errors;
             p.key({"alt+s"});
         },
         "Ein anderes Programm hat die Tabelle während der Arbeit geändert",
         [](display_test::Program& p) {
             p.key({"alt+s"});
             ASSERT_EQ(waitActive(p, "Lieferanten")["active"], "Lieferanten");
         }},
        {"a new record that met an index another tool rewrote",
         {{"L0006", "Firma L0006", "", "Weg L0006", "D", "", ""},
          {"L0007", "Firma L0007", "", "Weg L0007", "D", "", ""}},
         [this](display_test::Program& p) {
             ASSERT_NO_FATAL_FAILURE(index_tool::rewriteFirstIndexInPlace(dir + "/data", "LIEF"));
             p.key({"alt+Insert"});
         },
         "Es wurde kein neuer Datensatz angefangen",
         [](display_test::Program& p) { ASSERT_EQ(waitActive(p, "Lieferanten")["active"], "Lieferanten"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(dir + "/data");
        std::filesystem::create_directory(dir + "/data");
        xbase::writeTable(dir + "/data/LIEF.DBF", kSupplierFields, c.suppliers);
        ASSERT_NO_FATAL_FAILURE(startAndEnd());
        display_test::Program p({VOROVOZ_PROBED});
        ASSERT_TRUE(p.ready());
        fileMenu(p, "l");
        ASSERT_EQ(waitActive(p, "Lieferanten")["active"], "Lieferanten");
        p.ask("record");
        ASSERT_NO_FATAL_FAILURE(c.meet(p));
        ASSERT_NO_FATAL_FAILURE(measureBox(p, "Fehler", c.says));
        ASSERT_NO_FATAL_FAILURE(c.after(p));
        fileMenu(p, "e");
        ASSERT_EQ(waitModal(p, "Beenden")["modal"], "Beenden");
        EXPECT_EQ(confirmUntilExit(p), 0);
    }
}

// The library's own boxes (an error told by the output, the question before a window closes) at
// the same screen: a text of two paths of 200 characters, wider than any screen, and a question
// centred over a window whose main window stands partly off the screen's left edge. Each lies whole
// on the screen, in lines a person reads, every character of its text there in order.
TEST_F(BoxesOnScreenTest, TheLibrarysBoxesLieWholeOnTheScreenInLinesAPersonReads) {
    // Paths of folders the user may well have: deep in an archive, each name of 49 characters.
    std::string deep = dir;
    for (int i = 0; i < 5; ++i)
        deep += "/einkauf_abteilung_archiv_" + std::to_string(2020 + i) + "_lieferanten_und_angebot";
    ASSERT_GE(deep.size() - dir.size(), 200u);
    std::ofstream(dir + "/VOROVOZ.INI", std::ios::binary)
        << "[DATA]\r\nDBF=./data\r\n[OPTIONS]\r\nCLOSE=OFF\r\n[EXE]\r\nEDITOR=" << deep << "/bin/editor\r\n";
    xbase::writeTable(
        dir + "/data/VOROVOZ.DBF", xbase::kRequestFields,
        {{"000001", "20261212", "", "", "20270108", "M-4711", "Deckel", "", "", "1000", "", ""}});
    ASSERT_NO_FATAL_FAILURE(startAndEnd());
    display_test::Program p({VOROVOZ_PROBED}, {"XDG_CACHE_HOME=" + deep + "/cache"});
    ASSERT_TRUE(p.ready());
    EXPECT_EQ(p.ask("idle"), "idle");

    // The list's "Editor" with an editor the settings name that is not there.
    ASSERT_NO_FATAL_FAILURE(pressListEditor(p));
    ASSERT_NO_FATAL_FAILURE(measureLibraryBox(p, "Error", "/bin/editor ist nicht zu finden"));
    p.key({"Return"});
    EXPECT_EQ(waitModal(p, "Vorovozn")["modal"], "Vorovozn");
    p.key({"alt+b"});
    ASSERT_EQ(p.waitUntil([](const display_test::State& s) { return s["modal"].empty(); })["modal"], "");
    closeWindow(p, "Vorovozn");

    // The question before a window with unsaved edits closes, its main window 600 pixels past the
    // screen's left edge.
    ASSERT_EQ(p.ask("place -600 100 1100 800"), "placed");
    fileMenu(p, "v");
    ASSERT_EQ(waitActive(p, "Vorovozn")["active"], "Vorovozn");
    // The date, where the window puts the focus, lies off the screen too: a key typed there edits.
    EXPECT_EQ(p.ask("record"), "Vorovozn");
    ASSERT_EQ(
        p.waitUntil([](const display_test::State& s) { return s["focus"] == "Vorovozn/Datum"; })["focus"],
        "Vorovozn/Datum");
    p.type("2");
    ASSERT_EQ(waitActive(p, "Vorovozn [geändert]")["active"], "Vorovozn [geändert]");
    p.key({"ctrl+F4"});
    ASSERT_NO_FATAL_FAILURE(measureLibraryBox(p, "Fenster schließen", "Vor dem Schließen sichern?"));
    p.key({"n"});
    p.waitUntil([](const display_test::State& s) { return s["active"] != "Vorovozn [geändert]"; });
    ASSERT_EQ(p.ask("place 0 0 1100 800"), "placed");
    EXPECT_EQ(endFromTheMenu(p), 0);
}

}  // namespace
