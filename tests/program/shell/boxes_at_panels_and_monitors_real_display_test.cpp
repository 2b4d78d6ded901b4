// The program's boxes at desks as users have them, with openbox: a task bar of 60 pixels along the
// bottom edge that reserves its strip (it may come while the program runs, as one started later
// does), and two monitors side by side with such a bar. The main window stands low, partly over
// the bar and the screen's edge, as a user may drag it; on two monitors it stands on the right one.
// Each box (the question before the end, the about box, the error box of a file another tool changed, and the
// library's error box over a list's dialog), and the list's dialog itself, comes up whole in the
// part of its owner's monitor the bar leaves free, as the X server itself shows it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "tests/program/index_rewritten_in_place.h"
#include "tests/program/shell/clerk_day_fixture.h"
#include "tests/program/shell/xbase_files.h"

namespace {

using display_test::Desk;
using display_test::ScreenRect;

const std::vector<std::string> kSupplierFields = {"LIEFNAME C 10", "NAME1 C 30", "NAME2 C 30", "STRASSE C 30",
                                                  "LKZ C 3",       "PLZ C 5",    "ORT C 20"};

std::string describe(const ScreenRect& r) {
    return std::to_string(r.width) + "x" + std::to_string(r.height) + "+" + std::to_string(r.x) + "+" +
           std::to_string(r.y);
}

class BoxesAtPanelsAndMonitorsTest : public ClerkDayAtAManagedDeskTest {
protected:
    void SetUp() override {
        ClerkDayAtAManagedDeskTest::SetUp();
        if (IsSkipped())
            return;
        std::ofstream(dir + "/VOROVOZ.INI", std::ios::binary)
            << "[DATA]\r\nDBF=./data\r\n[OPTIONS]\r\nCLOSE=OFF\r\n[EXE]\r\nEDITOR=" << dir
            << "/fehlt/editor.exe\r\n";
        xbase::writeTable(dir + "/data/LIEF.DBF", kSupplierFields,
                          {{"L0006", "Firma L0006", "", "Weg L0006", "D", "", ""},
                           {"L0007", "Firma L0007", "", "Weg L0007", "D", "", ""}});
        xbase::writeTable(
            dir + "/data/VOROVOZ.DBF", xbase::kRequestFields,
            {{"000001", "20261212", "", "", "20270108", "M-4711", "Deckel", "", "", "1000", "", ""}});
    }

    // The box in front, of that title, as the X server shows it: whole within `room`.
    static void expectWithin(display_test::Program& p, Desk desk, const std::string& title,
                             const ScreenRect& room) {
        ASSERT_EQ(waitModal(p, title)["modal"], title);
        ScreenRect box;
        p.askUntil("where " + title, [&](const std::string& answer) {
            box = display_test::shownWindow(desk, title);
            return answer != "none" && box.valid();
        });
        ASSERT_TRUE(box.valid()) << title;
        EXPECT_GE(box.x, room.x) << title << " at " << describe(box) << ", room " << describe(room);
        EXPECT_GE(box.y, room.y) << title << " at " << describe(box) << ", room " << describe(room);
        EXPECT_LE(box.x + box.width, room.x + room.width)
            << title << " at " << describe(box) << ", room " << describe(room);
        EXPECT_LE(box.y + box.height, room.y + room.height)
            << title << " at " << describe(box) << ", room " << describe(room);
    }

    // The program at that desk with its main window placed (probe coordinates: x from the
    // desktop's left, y up from its bottom); the boxes must lie within `room`.
    void boxesWithin(Desk desk, const std::function<void()>& beforePlacing, const std::string& place,
                     const ScreenRect& room) {
        ASSERT_NO_FATAL_FAILURE(startAndEnd());
        display_test::Program p({VOROVOZ_PROBED}, {}, desk);
        ASSERT_TRUE(p.ready());
        EXPECT_EQ(p.ask("idle"), "idle");
        ASSERT_NO_FATAL_FAILURE(beforePlacing());
        ASSERT_EQ(p.ask("place " + place), "placed");
        p.ask("idle");

        // The question before the end: the library's confirmation box over the main window.
        fileMenu(p, "e");
        ASSERT_NO_FATAL_FAILURE(expectWithin(p, desk, "Beenden", room));
        p.key({"Escape"});
        p.waitUntil([](const display_test::State& s) { return s["modal"].empty(); });

        // The about box of "~Hilfe", centred over the main window.
        p.key({"F10"});
        ASSERT_EQ(p.askUntil("menus", "1 ~Datei"), "1 ~Datei");
        p.key({"Right"});
        p.key({"Right"});
        ASSERT_EQ(p.askUntil("menus", "1 ~Hilfe"), "1 ~Hilfe");
        p.key({"i"});
        ASSERT_NO_FATAL_FAILURE(expectWithin(p, desk, "Info", room));
        p.key({"Return"});
        p.waitUntil([](const display_test::State& s) { return s["modal"].empty(); });

        // The error box of a new record that met an index another tool rewrote: the alert box.
        fileMenu(p, "l");
        ASSERT_EQ(waitActive(p, "Lieferanten")["active"], "Lieferanten");
        p.ask("record");
        ASSERT_NO_FATAL_FAILURE(index_tool::rewriteFirstIndexInPlace(dir + "/data", "LIEF"));
        p.key({"alt+Insert"});
        ASSERT_NO_FATAL_FAILURE(expectWithin(p, desk, "Fehler", room));
        p.key({"Return"});
        ASSERT_EQ(waitActive(p, "Lieferanten")["active"], "Lieferanten");
        closeWindow(p, "Lieferanten");

        // The library's error box: the list's "Editor" with an editor the settings name that is
        // not there.
        fileMenu(p, "v");
        ASSERT_EQ(waitActive(p, "Vorovozn")["active"], "Vorovozn");
        p.key({"F4"});
        // The list's dialog is centred in the free part of its window's monitor too.
        ASSERT_NO_FATAL_FAILURE(expectWithin(p, desk, "Vorovozn", room));
        p.ask("forms");
        for (int tabs = 0; tabs < 12 && p.state()["focus"] != "Vorovozn/PBEdit"; ++tabs)
            p.keyMovingFocus({"Tab"});
        ASSERT_EQ(p.state()["focus"], "Vorovozn/PBEdit");
        p.key({"Return"});
        ASSERT_NO_FATAL_FAILURE(expectWithin(p, desk, "Error", room));
        p.key({"Return"});
        EXPECT_EQ(waitModal(p, "Vorovozn")["modal"], "Vorovozn");
        p.key({"alt+b"});
        p.waitUntil([](const display_test::State& s) { return s["modal"].empty(); });
        closeWindow(p, "Vorovozn");

        ASSERT_EQ(p.ask("place 40 100 1100 800"), "placed");
        EXPECT_EQ(endFromTheMenu(p), 0);
    }
};

// The bar comes while the program runs; the main window stands over it, its lower part past the
// screen's edge.
TEST_F(BoxesAtPanelsAndMonitorsTest, BoxesKeepClearOfATaskBar) {
    boxesWithin(Desk::panel, [] { ASSERT_TRUE(display_test::layBottomPanel(Desk::panel)); },
                "60 -700 1100 800", {0, 0, 1280, 1024 - display_test::kPanelHeight});
}

// The main window on the right monitor, standing over the bar there.
TEST_F(BoxesAtPanelsAndMonitorsTest, BoxesComeUpOnTheMonitorOfTheirWindowClearOfItsTaskBar) {
    boxesWithin(Desk::twoMonitors, [] {}, "1380 -700 1100 800",
                {1280, 0, 1280, 1024 - display_test::kPanelHeight});
}

// "Applikation maximiert öffnen": the main window fills the free part of its monitor, and keeps
// filling it when a task bar comes later, its status bar above the bar. It filled the screen as it
// was at the start, the status bar under the bar.
TEST_F(BoxesAtPanelsAndMonitorsTest, AMainWindowStartedMaximisedMakesRoomForATaskBarThatComesLater) {
    ASSERT_NO_FATAL_FAILURE(startAndEnd());
    std::ofstream(dir + "/VOROVOZ.INI", std::ios::binary)
        << "[DATA]\r\nDBF=./data\r\n[OPTIONS]\r\nCLOSE=OFF\r\nMAXIMALSTART=ON\r\n";
    display_test::Program p({VOROVOZ_PROBED}, {}, Desk::panel);
    ASSERT_TRUE(p.ready());
    EXPECT_EQ(p.ask("idle"), "idle");
    p.ask("names");
    ASSERT_TRUE(display_test::layBottomPanel(Desk::panel));
    const int free = 1024 - display_test::kPanelHeight;
    // As the X server shows the window: the window manager, told it is maximised, leaves out the
    // window's border at the screen's edges.
    ScreenRect main;
    auto fills = [&](const std::string&) {
        main = display_test::shownWindow(Desk::panel, "Quorvant V. 1.1");
        return main.y + main.height == free && main.x >= 0 && main.x + main.width <= 1280;
    };
    p.askUntil("idle", fills);
    ScreenRect status = p.where("statusbar");
    EXPECT_EQ(main.y + main.height, free) << describe(main);
    EXPECT_LE(status.y + status.height, free) << describe(status);
    EXPECT_GE(main.width, 1280 - 20) << describe(main);
    EXPECT_EQ(p.ask("framestate main"), "maximised");
    EXPECT_EQ(endFromTheMenu(p), 0);
}

// Two monitors, a task bar along the foot of the right one only. The left monitor is free to its
// foot: a box over a main window standing low there comes up down to the monitor's edge, below the
// height of the bar on the other monitor, and the main window started maximised fills the whole
// monitor. The one work area the window manager tells for both monitors cut the bar's strip off the
// left one too: the box was pushed up off a strip no bar covers. On the right monitor the boxes keep
// clear of its bar.
TEST_F(BoxesAtPanelsAndMonitorsTest, ATaskBarOnOneMonitorTakesNoStripOffTheOther) {
    const Desk desk = Desk::panelOnOneMonitor;
    const int foot = 1024, barTop = 1024 - display_test::kPanelHeight;
    {
        SCOPED_TRACE("the main window low on the left monitor");
        ASSERT_NO_FATAL_FAILURE(startAndEnd());
        display_test::Program p({VOROVOZ_PROBED}, {}, desk);
        ASSERT_TRUE(p.ready());
        EXPECT_EQ(p.ask("idle"), "idle");
        ASSERT_EQ(p.ask("place 60 -700 1100 800"), "placed");
        p.ask("idle");
        fileMenu(p, "e");
        ASSERT_NO_FATAL_FAILURE(expectWithin(p, desk, "Beenden", {0, 0, 1280, foot}));
        ScreenRect box = display_test::shownWindow(desk, "Beenden");
        EXPECT_GT(box.y + box.height, barTop) << "pushed up off the free strip: " << describe(box);
        p.key({"Escape"});
        p.waitUntil([](const display_test::State& s) { return s["modal"].empty(); });
        ASSERT_EQ(p.ask("place 40 100 1100 800"), "placed");
        EXPECT_EQ(endFromTheMenu(p), 0);
    }
    {
        SCOPED_TRACE("the main window started maximised on the left monitor");
        std::ofstream(dir + "/VOROVOZ.INI", std::ios::binary)
            << "[DATA]\r\nDBF=./data\r\n[OPTIONS]\r\nCLOSE=OFF\r\nMAXIMALSTART=ON\r\n";
        display_test::Program p({VOROVOZ_PROBED}, {}, desk);
        ASSERT_TRUE(p.ready());
        p.ask("names");
        // As the X server shows it: the whole left monitor below the window manager's title bar.
        ScreenRect shown;
        p.askUntil("idle", [&](const std::string&) {
            shown = display_test::shownWindow(desk, "Quorvant V. 1.1");
            return shown.y + shown.height == foot;
        });
        EXPECT_EQ(shown.x, 0) << describe(shown);
        EXPECT_EQ(shown.width, 1280) << describe(shown);
        EXPECT_EQ(shown.y + shown.height, foot) << describe(shown);
        EXPECT_EQ(p.ask("framestate main"), "maximised");
        ScreenRect status = p.where("statusbar");
        EXPECT_GT(status.y + status.height, barTop) << describe(status);
        EXPECT_LE(status.y + status.height, foot) << describe(status);
        EXPECT_EQ(endFromTheMenu(p), 0);
    }
}

// The same desk, the main window on the right monitor standing over its bar: the boxes come up in
// the part of that monitor the bar leaves free.
TEST_F(BoxesAtPanelsAndMonitorsTest, BoxesOnTheMonitorWithTheTaskBarKeepClearOfIt) {
    boxesWithin(Desk::panelOnOneMonitor, [] {}, "1380 -700 1100 800",
                {1280, 0, 1280, 1024 - display_test::kPanelHeight});
}

}  // namespace
