// The longest boxes the program shows, at a real X server of 1,280 x 1,024 pixels as a buyer meets
// them: the box after a save another program's pack refused, and the box after a "Neu" that met an
// index another tool rewrote. Each lies whole on the screen, measured against it, and its lines
// are as long as a person reads at a glance: every word of the text is there, each line the text
// breaks stays one, and no line is cut at the box's edge.

#include <gtest/gtest.h>

#include <filesystem>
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
    // The box in front, of that title: on the screen whole, as the model draws it, its text in lines
    // a person reads, none cut. Enter answers it.
    static void measureBox(display_test::Program& p, const std::string& title, const std::string& says) {
        ASSERT_EQ(waitModal(p, title)["modal"], title);
        const std::string text = askUntilHolding(p, "boxtext", says);
        // The window system shows the box a moment after the program made it.
        p.askUntil("where " + title, [](const std::string& answer) { return answer != "none"; });
        display_test::ScreenRect box = p.where(title);
        ASSERT_TRUE(box.valid()) << title;
        EXPECT_GE(box.x, 0) << box.width;
        EXPECT_GE(box.y, 0) << box.height;
        EXPECT_LE(box.x + box.width, kScreenWidth) << "x " << box.x << ", " << box.width << " px wide";
        EXPECT_LE(box.y + box.height, kScreenHeight) << "y " << box.y << ", " << box.height << " px high";
        EXPECT_EQ(p.waitScreenMatches(), "same") << p.probeDirectory();

        std::vector<std::string> shown = split(p.ask("boxlines"), '|');
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.front(), "0") << "lines cut at the box's edge";
        shown.erase(shown.begin());
        for (const std::string& line : shown)
            EXPECT_LE(characters(line), kLongestLine) << line;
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

}  // namespace
