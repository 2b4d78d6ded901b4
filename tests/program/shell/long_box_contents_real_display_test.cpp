// Boxes whose contents are as long as a user's world makes them: a data directory of 200 characters,
// the list of a start's rebuilt index files, the product information, an editor's path of 200
// characters, on small and odd screens: 800 x 600 with a task bar at the bottom or at the side,
// without a window manager, 1,024 x 768 with a bar, and the smaller of two monitors of different
// sizes. Each box lies whole, its frame and title bar included, in the part of its window's monitor
// the bars leave free, as the X server shows it; no line of its text is cut at its edge; its buttons
// lie whole inside it, the first has the focus, Tab reaches the others and a click presses them.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/program/shell/clerk_day_fixture.h"
#include "tests/program/shell/xbase_files.h"

namespace {

using display_test::Desk;
using display_test::ScreenRect;

const std::vector<std::string> kUserFields = {"NAME C 20", "ANREDE C 4", "TELEFON C 20", "TELEFAX C 20",
                                              "EMAIL C 30"};
const std::vector<std::string> kGroupFields = {"CODE C 4", "BEN1 C 30", "BEN2 C 30"};

struct Screen {
    const char* what;
    Desk desk;
    ScreenRect freePart;   // of the monitor the main window stands on, in root coordinates
    const char* place;     // where the main window is put ("" leaves it where the program opens it)
    ScreenRect startPart;  // of the monitor the program opens on (the primary), where it is not put
};

const Screen kScreens[] = {
    {"800 x 600", Desk::small, {0, 0, 800, 600}, "", {0, 0, 800, 600}},
    {"800 x 600, a task bar at the bottom",
     Desk::smallWithPanel,
     {0, 0, 800, 600 - display_test::kPanelHeight},
     "",
     {0, 0, 800, 600 - display_test::kPanelHeight}},
    {"800 x 600, a task bar at the left",
     Desk::smallWithSidePanel,
     {display_test::kPanelHeight, 0, 800 - display_test::kPanelHeight, 600},
     "",
     {display_test::kPanelHeight, 0, 800 - display_test::kPanelHeight, 600}},
    {"800 x 600 without a window manager", Desk::smallBare, {0, 0, 800, 600}, "", {0, 0, 800, 600}},
    {"1,024 x 768, a task bar at the bottom",
     Desk::mediumWithPanel,
     {0, 0, 1024, 768 - display_test::kPanelHeight},
     "",
     {0, 0, 1024, 768 - display_test::kPanelHeight}},
    // Desktop coordinates count up from the primary monitor's foot: the small monitor's top edge
    // is the screen's, its foot 168 pixels above the screen's.
    {"the smaller of two monitors",
     Desk::unequalMonitors,
     {1024, 0, 800, 600},
     "1044 188 760 560",
     {0, 0, 1024, 768}},
};

std::string describe(const ScreenRect& r) {
    return std::to_string(r.width) + "x" + std::to_string(r.height) + "+" + std::to_string(r.x) + "+" +
           std::to_string(r.y);
}

std::vector<std::string> split(const std::string& text, char at) {
    std::vector<std::string> pieces;
    std::stringstream in(text);
    for (std::string piece; std::getline(in, piece, at);)
        pieces.push_back(piece);
    return pieces;
}

class LongBoxContentsTest : public ClerkDayTest {
protected:
    // A path of at least 200 characters below the test's directory, with blanks and umlauts, as a
    // department's file server names its folders.
    std::string longPath(const std::string& last) const {
        std::string path = dir +
                           "/Einkauf Werk Süd/Abteilung Beschaffung und Disposition/Lieferantenverwaltung" +
                           "/Anfragen und Angebote für Schrauben, Muttern und Unterlegscheiben";
        while (path.size() + last.size() < 200)
            path += "/Archiv";
        return path + "/" + last;
    }

    void tables(const std::string& data, const std::string& key) {
        xbase::writeTable(data + "/LIEF.DBF", xbase::kSupplierFields,
                          {{key + "A", "Abel KG", "", "Hauptstr. 1", "D", "52062", "Aachen"},
                           {key + "B", "Bauer GmbH", "", "Weg 2", "D", "53111", "Bonn"}});
        xbase::writeTable(data + "/LIEFGRP1.DBF", kGroupFields, {{key, "Schrauben", ""}});
        xbase::writeTable(data + "/LIEFGRP2.DBF", {"CODE C 4", "LIEFNAME C 10"}, {{key, key + "A"}});
        xbase::writeTable(data + "/USER.DBF", kUserFields, {{key + "USER", "Herr", "0711 4711", "", ""}});
        xbase::writeTable(data + "/VOROVOZ.DBF", xbase::kRequestFields,
                          {{key + "01", "20261212", key + "USER", "", "20270108", "M-" + key, "Deckel", "",
                            "", "1000", key, ""}});
    }

    void writeSettings(const std::string& data, const std::string& editor) {
        std::ofstream(dir + "/VOROVOZ.INI", std::ios::binary)
            << "[DATA]\r\nDBF=" << data << "\r\n[OPTIONS]\r\nCLOSE=OFF\r\n[EXE]\r\nEDITOR=" << editor
            << "\r\n";
    }

    // The box in front, of that title, as a person sees it at the screen: whole, its frame
    // included, in the free part of its monitor; no line of it cut; the screen as the model draws
    // it. Answers its buttons as the probe's "boxbuttons" tells them ("none" for a box of its own
    // kind, the about box).
    static std::string seeWhole(display_test::Program& p, const Screen& s, const std::string& title,
                                bool atStart = false) {
        EXPECT_EQ(waitModal(p, title)["modal"], title);
        ScreenRect box;
        p.askUntil("where " + title, [&](const std::string& answer) {
            box = display_test::shownWithFrame(s.desk, title);
            return answer != "none" && box.valid();
        });
        const ScreenRect& room = atStart ? s.startPart : s.freePart;
        std::string where = title + " at " + describe(box) + ", the free part " + describe(room);
        EXPECT_TRUE(box.valid()) << title;
        EXPECT_GE(box.x, room.x) << where;
        EXPECT_GE(box.y, room.y) << where;
        EXPECT_LE(box.x + box.width, room.x + room.width) << where;
        EXPECT_LE(box.y + box.height, room.y + room.height) << where;
        EXPECT_EQ(p.waitScreenMatches(), "same") << title << " " << p.probeDirectory();
        std::string lines = p.ask("boxlines");
        if (lines != "none") {
            EXPECT_EQ(split(lines, '|').front(), "0") << "lines cut at the box's edge: " << lines;
        }
        return p.ask("boxbuttons");
    }

    // The box's buttons: whole inside it, the first with the focus; Tab goes to each of the others
    // in turn.
    static void buttonsReached(display_test::Program& p, const std::string& title, int count) {
        std::vector<std::string> buttons = split(p.ask("boxbuttons"), '|');
        ASSERT_EQ(int(buttons.size()), count) << title;
        for (const std::string& b : buttons)
            EXPECT_EQ(b.find('!'), std::string::npos) << title << ": button not whole inside: " << b;
        EXPECT_EQ(buttons.front().back(), '*') << title << ": the focus is not on the first button";
        for (int i = 1; i < count; ++i) {
            p.keyMovingFocus({"Tab"});
            EXPECT_NE(split(p.ask("boxbuttons"), '|')[std::size_t(i)].find('*'), std::string::npos)
                << title << ": Tab did not reach button " << i + 1;
        }
    }

    static void closedBy(display_test::Program& p, const std::string& title,
                         const std::function<void()>& act) {
        act();
        p.waitUntil([&](const display_test::State& st) { return st["modal"] != title; });
    }

    // The data directory, the editor, the settings naming both, and the tables with their indexes.
    void prepare(const Screen& s) {
        if (auto missing = display_test::missingTools(s.desk); !missing.empty())
            GTEST_SKIP() << "missing: " << missing;
        data = longPath("Daten");
        std::filesystem::create_directories(data);
        writeSettings(data, longPath("Programme/Texteditor für Listen/editor.exe"));
        tables(data, "G1");
        ASSERT_NO_FATAL_FAILURE(startAndEnd());
    }

    // The boxes a start shows: the index files built again, and the data directory gone.
    void startBoxes(const Screen& s) {
        SCOPED_TRACE(s.what);
        ASSERT_NO_FATAL_FAILURE(prepare(s));
        if (IsSkipped())
            return;
        // Another program wrote every table since: the start builds their indexes again and says
        // so, a line for each.
        tables(data, "H2");
        {
            SCOPED_TRACE("Indexdateien");
            display_test::Program p({VOROVOZ_PROBED}, {}, s.desk);
            ASSERT_TRUE(p.ready());
            ASSERT_NE(seeWhole(p, s, "Indexdateien", true), "none");
            EXPECT_GE(split(p.ask("boxtext"), '|').size(), 5u) << p.ask("boxtext");
            ASSERT_NO_FATAL_FAILURE(buttonsReached(p, "Indexdateien", 1));
            closedBy(p, "Indexdateien", [&] { EXPECT_TRUE(p.click("boxbutton 1", 5, 5)); });
            EXPECT_EQ(p.ask("idle"), "idle");
            EXPECT_EQ(endFromTheMenu(p), 0);
        }
        // The data directory is gone: the program says so, naming it, and ends.
        std::filesystem::rename(data, data + " alt");
        {
            SCOPED_TRACE("Fehler");
            display_test::Program q({VOROVOZ_PROBED}, {}, s.desk);
            ASSERT_TRUE(q.ready());
            ASSERT_NE(seeWhole(q, s, "Fehler", true), "none");
            std::string text = q.ask("boxtext");
            EXPECT_NE(text.find("Datenverzeichnis"), std::string::npos) << text;
            ASSERT_NO_FATAL_FAILURE(buttonsReached(q, "Fehler", 1));
            q.key({"Return"});
            EXPECT_EQ(q.waitExit(), 1);
        }
    }

    // The boxes of the menus and the list's editor, the main window put on the screen's monitor.
    void workingBoxes(const Screen& s) {
        SCOPED_TRACE(s.what);
        ASSERT_NO_FATAL_FAILURE(prepare(s));
        if (IsSkipped())
            return;
        display_test::Program p({VOROVOZ_PROBED}, {}, s.desk);
        ASSERT_TRUE(p.ready());
        EXPECT_EQ(p.ask("idle"), "idle");
        if (*s.place) {
            EXPECT_EQ(p.ask("place " + std::string(s.place)), "placed");
        }
        auto helpMenu = [&](const std::string& letter) {
            p.key({"F10"});
            ASSERT_EQ(p.askUntil("menus", "1 ~Datei"), "1 ~Datei");
            p.key({"Right"});
            p.key({"Right"});
            ASSERT_EQ(p.askUntil("menus", "1 ~Hilfe"), "1 ~Hilfe");
            p.key({letter});
        };
        {
            SCOPED_TRACE("Produktinformation");
            helpMenu("p");
            ASSERT_NE(seeWhole(p, s, "Produktinformation"), "none");
            ASSERT_NO_FATAL_FAILURE(buttonsReached(p, "Produktinformation", 1));
            closedBy(p, "Produktinformation", [&] { EXPECT_TRUE(p.click("boxbutton 1", 5, 5)); });
        }
        {
            SCOPED_TRACE("Info");
            helpMenu("i");
            seeWhole(p, s, "Info");
            closedBy(p, "Info", [&] { p.key({"Return"}); });
        }
        {
            SCOPED_TRACE("the editor's path");
            pressListEditor(p);
            ASSERT_NE(seeWhole(p, s, "Error"), "none");
            std::string text = p.ask("boxtext");
            EXPECT_NE(text.find("editor.exe"), std::string::npos) << text;
            ASSERT_NO_FATAL_FAILURE(buttonsReached(p, "Error", 1));
            closedBy(p, "Error", [&] { EXPECT_TRUE(p.click("boxbutton 1", 5, 5)); });
            EXPECT_EQ(waitModal(p, "Vorovozn")["modal"], "Vorovozn");
            EXPECT_TRUE(leaveListDialog(p));
            closeWindow(p, "Vorovozn");
        }
        {
            SCOPED_TRACE("Beenden");
            fileMenu(p, "e");
            ASSERT_NE(seeWhole(p, s, "Beenden"), "none");
            ASSERT_NO_FATAL_FAILURE(buttonsReached(p, "Beenden", 2));
            // "Nein", reached by Tab: the program goes on.
            closedBy(p, "Beenden", [&] { p.key({"Return"}); });
            EXPECT_EQ(p.ask("idle"), "idle");
            fileMenu(p, "e");
            ASSERT_NE(seeWhole(p, s, "Beenden"), "none");
            ASSERT_EQ(p.ask("boxbuttons").substr(0, 3), "Ja*");
            EXPECT_TRUE(p.click("boxbutton 2", 5, 5));
            p.waitUntil([&](const display_test::State& st) { return st["modal"] != "Beenden"; });
            EXPECT_EQ(endFromTheMenu(p), 0);
        }
    }

    std::string data;
};

class LongBoxContentsOnScreens : public LongBoxContentsTest, public ::testing::WithParamInterface<int> {};

TEST_P(LongBoxContentsOnScreens, TheBoxesOfAStartLieWholeInTheFreePartReadableAndAnswerable) {
    startBoxes(kScreens[GetParam()]);
}

TEST_P(LongBoxContentsOnScreens, TheBoxesOfTheMenusLieWholeInTheFreePartReadableAndAnswerable) {
    workingBoxes(kScreens[GetParam()]);
}

INSTANTIATE_TEST_SUITE_P(Screens, LongBoxContentsOnScreens, ::testing::Range(0, int(std::size(kScreens))));

}  // namespace
