// A maximised record window at a desk with a window manager, the main window maximised and restored
// by the window manager around it, in either order: the record window fills the main window's room
// between its bars and shows its form from the top, as in its normal size, and the bars stand inside
// the main window's border.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <tuple>
#include <vector>

#include "clerk_day_fixture.h"
#include "record_window_view.h"

namespace {

using display_test::Desk;
using display_test::ScreenRect;
using MaximisedWindowsTest = ClerkDayTest;

const std::string kOffer = "Angebote [neu]";

std::string text(const ScreenRect& r) {
    return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
           std::to_string(r.height);
}

// Where the form's top row (the material number) stands below the window's top-left corner.
std::string topRow(display_test::Program& p) {
    ScreenRect window = p.where(kOffer), field = p.where(kOffer + "/Matnr");
    return std::to_string(field.x - window.x) + "," + std::to_string(field.y - window.y);
}

void maximiseOffer(display_test::Program& p) {
    std::istringstream at(p.ask("framebutton maximise " + kOffer));
    int x = -1, y = -1;
    at >> x >> y;
    ASSERT_TRUE(at) << "no maximise button";
    ASSERT_TRUE(p.waitInput(kOffer));
    p.clickAt(x, y);
    ASSERT_EQ(p.askUntil("framestate " + kOffer, "maximised"), "maximised");
}

// Maximises or restores the main window as a user does, by a double click on the window manager's
// title bar above the menu bar; waits until the window has its new size and its new place, and the
// screen shows it there. The program may learn the size before the place, and a click aimed from
// the old place misses.
void toggleMainByTitleBar(display_test::Program& p) {
    ScreenRect main = p.where("main"), menu = p.where("menubar");
    std::string frame = p.ask("wmframe main");
    ASSERT_EQ(frame.rfind("frame=", 0), 0u) << frame;
    int titleBar = std::atoi(frame.c_str() + 6);
    ASSERT_GT(titleBar, 0) << "no window manager's frame: " << frame;
    p.doubleClickAt(main.x + main.width / 2, menu.y - titleBar / 2);
    auto resized = [&](const display_test::State&) {
        ScreenRect now = p.where("main");
        return (now.width != main.width || now.height != main.height) && (now.x != main.x || now.y != main.y);
    };
    ASSERT_TRUE(resized(p.waitUntil(resized)))
        << "the window manager did not resize and move the main window";
    EXPECT_EQ(p.ask("idle"), "idle");
    EXPECT_EQ(p.waitScreenMatches(), "same") << p.probeDirectory();
}

// The maximised offer window fills the main window's room between its tool bar and status bar,
// shows its form from the top as in its normal size, and the screen shows what the model draws.
// Answers where it stands in the main window: the window manager may still be moving the main window
// on the screen after it gave it its new size.
ScreenRect checkMaximisedOffer(display_test::Program& p, const std::string& normalRow) {
    EXPECT_EQ(p.askUntil("framestate " + kOffer, "maximised"), "maximised");
    ScreenRect main = p.where("main"), frame = p.where("appframe"), offer = p.where(kOffer),
               tools = p.where("toolbar"), status = p.where("statusbar");
    std::string where = "main " + text(main) + ", frame " + text(frame) + ", offer " + text(offer) +
                        ", tool bar " + text(tools) + ", status bar " + text(status);
    // The bars span the main window inside its border, as the frame around the child area does; the
    // child area keeps the 2 pixels of its frame from either bar and from either side of the frame.
    EXPECT_EQ(offer.y - (tools.y + tools.height), 2) << where;
    EXPECT_EQ(status.y - (offer.y + offer.height), 2) << where;
    EXPECT_GT(frame.x, main.x) << where;
    EXPECT_EQ(frame.x - main.x, main.x + main.width - (frame.x + frame.width)) << where;
    for (const ScreenRect& bar : {tools, status}) {
        EXPECT_EQ(bar.x, frame.x) << where;
        EXPECT_EQ(bar.width, frame.width) << where;
    }
    EXPECT_EQ(offer.x - frame.x, 2) << where;
    EXPECT_EQ(offer.width, frame.width - 4) << where;
    EXPECT_EQ(p.waitScreenMatches(), "same") << p.probeDirectory();
    // The screen shows each bar whole where the model has it: no part of it under the window
    // manager's frame, which stands where the main window's own border is.
    for (const char* bar : {"toolbar", "statusbar"})
        EXPECT_EQ(p.askUntil(std::string("shows ") + bar, "0"), "0") << bar << ": " << where;
    EXPECT_EQ(topRow(p), normalRow) << "the form's top rows are cut off: " << where;
    return {offer.x - main.x, offer.y - main.y, offer.width, offer.height};
}

TEST_F(MaximisedWindowsTest, AMaximisedOfferWindowFillsTheMainWindowMaximisedAndRestoredInEitherOrder) {
    if (auto missing = display_test::missingTools(Desk::windowManager); !missing.empty())
        GTEST_SKIP() << "missing: " << missing;
    // Where the maximised offer window stands with the main window in its normal size and maximised,
    // for each order: the same, whichever came first.
    std::map<std::string, std::map<std::string, std::string>> seen;
    for (bool offerFirst : {true, false}) {
        SCOPED_TRACE(offerFirst ? "offer window maximised first" : "main window maximised first");
        display_test::Program p({VOROVOZ_PROBED}, {}, Desk::windowManager);
        ASSERT_TRUE(p.ready());
        ASSERT_NE(p.ask("names"), "0");
        fileMenu(p, "b");
        ASSERT_EQ(waitActive(p, kOffer)["active"], kOffer);
        p.ask("forms");
        const ScreenRect normalMain = p.where("main");
        const std::string row = topRow(p);
        auto& order = seen[offerFirst ? "offer first" : "main first"];
        if (offerFirst) {
            maximiseOffer(p);
            order["normal"] = text(checkMaximisedOffer(p, row));
            toggleMainByTitleBar(p);
        } else {
            toggleMainByTitleBar(p);
            maximiseOffer(p);
        }
        ScreenRect main = p.where("main");
        EXPECT_GT(main.width, normalMain.width);
        EXPECT_GT(main.height, normalMain.height);
        order["maximised"] = text(checkMaximisedOffer(p, row));
        // Restored: the main window back to its size, the offer window maximised in it.
        toggleMainByTitleBar(p);
        main = p.where("main");
        EXPECT_EQ(std::tie(main.width, main.height), std::tie(normalMain.width, normalMain.height));
        std::string restored = text(checkMaximisedOffer(p, row));
        if (offerFirst)
            EXPECT_EQ(restored, order["normal"]);
        else
            order["normal"] = restored;
    }
    EXPECT_EQ(seen["offer first"], seen["main first"]);
}

// "Datenfenster maximiert öffnen" in a main window lower than the record window's form (a small
// screen): the window opens maximised with scroll bars, showing its top with the focus in its first
// field, and its buttons at the form's foot are scrolled into sight. The window shrank before its
// first show, its controls kept their distance from its top, and the scrolling area was made
// without the lower ones: the scroll bar's range was a few pixels and "Sichern" stayed below the
// window's edge for good.
TEST_F(MaximisedWindowsTest, ARecordWindowOpenedMaximisedInASmallMainWindowScrollsToItsButtons) {
    std::ofstream(dir + "/VOROVOZ.INI", std::ios::binary)
        << "[DATA]\r\nDBF=./data\r\n[OPTIONS]\r\nCLOSE=OFF\r\nMAXIMAL=ON\r\n";
    display_test::Program p({VOROVOZ_PROBED});
    ASSERT_TRUE(p.ready());
    // As on a screen of 800 x 600.
    ASSERT_EQ(p.ask("place 40 30 720 540"), "placed");
    const std::string window = "Vorovozn [neu]";
    fileMenu(p, "v");
    ASSERT_EQ(waitActive(p, window)["active"], window);
    ASSERT_EQ(p.askUntil("framestate " + window, "maximised"), "maximised");
    EXPECT_EQ(p.ask("record"), window);
    EXPECT_EQ(p.ask("idle"), "idle");
    ASSERT_EQ(p.ask("scrollbars " + window), "2");
    p.ask("forms");
    EXPECT_EQ(p.state()["focus"], window + "/Datum");
    EXPECT_TRUE(record_window_view::seen(p, window, "Datum"))
        << record_window_view::whereSeen(p, window, "Datum");
    record_window_view::scrollDownTo(p, window, "PBSave");
    for (const char* button : {"PBSave", "PBCancel"})
        EXPECT_TRUE(record_window_view::seen(p, window, button))
            << record_window_view::whereSeen(p, window, button);
    EXPECT_EQ(p.waitScreenMatches(), "same") << p.probeDirectory();
    EXPECT_EQ(endFromTheMenu(p), 0);
}

// The supplier window opened maximised in a small main window (a screen of 800 x 600) and restored,
// by the keys and by the frame's button: it comes back inside the main window's room with its scroll
// bars, showing its top with the focus in its first field, and the supplier is saved by "Sichern"
// reached by the bar. It came back at its layout's size, taller than the room, with no scroll bar:
// "Sichern" lay below the main window's edge and the record could not be saved by its button.
TEST_F(MaximisedWindowsTest, ASupplierWindowOpenedMaximisedInASmallMainWindowIsRestoredInsideItAndSaved) {
    std::ofstream(dir + "/VOROVOZ.INI", std::ios::binary)
        << "[DATA]\r\nDBF=./data\r\n[OPTIONS]\r\nCLOSE=OFF\r\nMAXIMAL=ON\r\n";
    const std::string window = "Lieferanten [neu]";
    struct Restore {
        const char* how;
        const char* name;  // of the supplier saved
    };
    for (const Restore& c : {Restore{"keys", "MEIER"}, Restore{"button", "SCHULZE"}}) {
        SCOPED_TRACE(std::string("restored by the ") + c.how);
        // An empty supplier table, made again at the start: the window opens on a new record.
        for (const auto& file : std::filesystem::directory_iterator(dir + "/data"))
            if (file.path().filename().string().rfind("LIEF", 0) == 0)
                std::filesystem::remove(file.path());
        display_test::Program p({VOROVOZ_PROBED});
        ASSERT_TRUE(p.ready());
        ASSERT_EQ(p.ask("place 40 30 640 420"), "placed");
        p.ask("names");
        fileMenu(p, "l");
        ASSERT_EQ(waitActive(p, window)["active"], window);
        ASSERT_EQ(p.askUntil("framestate " + window, "maximised"), "maximised");
        EXPECT_EQ(p.ask("idle"), "idle");
        if (std::string(c.how) == "keys") {
            p.key({"ctrl+F5"});
        } else {
            std::istringstream at(p.ask("framebutton maximise " + window));
            int x = -1, y = -1;
            at >> x >> y;
            ASSERT_TRUE(at) << "no restore button";
            ASSERT_TRUE(p.waitInput(window));
            p.clickAt(x, y);
        }
        ASSERT_EQ(p.askUntil("framestate " + window, "normal"), "normal");
        EXPECT_EQ(p.ask("idle"), "idle");
        p.ask("forms");
        ScreenRect restored = p.where(window), room = p.where("appframe");
        EXPECT_TRUE(record_window_view::inside(restored, room))
            << "the window at " << text(restored) << ", the room " << text(room);
        ASSERT_EQ(p.ask("scrollbars " + window), "2");
        ASSERT_EQ(p.state()["focus"], window + "/Liefname");
        EXPECT_TRUE(record_window_view::seen(p, window, "Liefname"))
            << record_window_view::whereSeen(p, window, "Liefname");
        record_window_view::saveNewSupplier(p, c.name);
        EXPECT_EQ(readTable("LIEF.DBF", "LIEFNAME"), std::string(c.name) + "\n");
        EXPECT_EQ(p.waitScreenMatches(), "same") << p.probeDirectory();
        EXPECT_EQ(endFromTheMenu(p), 0);
    }
}

// The main window maximised by the window manager and restored by it to its small size (a screen of
// 800 x 600) while a supplier window with a name typed into it is open: the supplier window stays
// inside the room, its scroll bar reaches "Sichern", and the supplier is saved by it. The window kept
// the size it had in the large room, reaching past the small room's lower edge with no scroll bar.
TEST_F(MaximisedWindowsTest, ASupplierWindowStaysInsideTheMainWindowTheWindowManagerRestoresSmall) {
    if (auto missing = display_test::missingTools(Desk::windowManager); !missing.empty())
        GTEST_SKIP() << "missing: " << missing;
    display_test::Program p({VOROVOZ_PROBED}, {}, Desk::windowManager);
    ASSERT_TRUE(p.ready());
    ASSERT_NE(p.ask("names"), "0");
    ASSERT_EQ(p.ask("place 40 30 640 420"), "placed");
    p.waitUntil([&](const display_test::State&) { return p.where("main").width == 640; });
    ASSERT_EQ(p.where("main").width, 640);
    toggleMainByTitleBar(p);
    const std::string window = "Lieferanten [neu]", edited = "Lieferanten [neu geändert]";
    fileMenu(p, "l");
    ASSERT_EQ(waitActive(p, window)["active"], window);
    EXPECT_EQ(p.ask("idle"), "idle");
    ASSERT_EQ(p.ask("scrollbars " + window), "0");
    p.ask("forms");
    p.type("MEIER");
    ASSERT_EQ(p.askUntil("text " + edited + "/Liefname", "MEIER"), "MEIER");

    toggleMainByTitleBar(p);
    ASSERT_EQ(p.where("main").width, 640);
    p.ask("forms");
    ScreenRect made = p.where(edited), room = p.where("appframe");
    EXPECT_TRUE(record_window_view::inside(made, room))
        << "the window at " << text(made) << ", the room " << text(room);
    ASSERT_EQ(p.ask("scrollbars " + edited), "2");
    EXPECT_EQ(p.state()["focus"], edited + "/Liefname");
    EXPECT_TRUE(record_window_view::seen(p, edited, "Liefname"))
        << record_window_view::whereSeen(p, edited, "Liefname");
    record_window_view::scrollDownTo(p, edited, "PBSave");
    ASSERT_EQ(p.askUntil("enabled " + edited + "/PBSave", "1"), "1");
    ASSERT_TRUE(p.click(edited + "/PBSave", 10, 10));
    ASSERT_EQ(waitActive(p, "Lieferanten")["active"], "Lieferanten");
    EXPECT_EQ(readTable("LIEF.DBF", "LIEFNAME"), "MEIER\n");
    EXPECT_EQ(p.waitScreenMatches(), "same") << p.probeDirectory();
    EXPECT_EQ(endFromTheMenu(p), 0);
}

}  // namespace

namespace {

bool maximisedByTheWindowManager(const std::vector<std::string>& states) {
    auto has = [&](const char* name) {
        return std::find(states.begin(), states.end(), name) != states.end();
    };
    return has("_NET_WM_STATE_MAXIMIZED_VERT") && has("_NET_WM_STATE_MAXIMIZED_HORZ");
}

std::string listed(const std::vector<std::string>& states) {
    std::string all;
    for (const std::string& s : states)
        all += (all.empty() ? "" : " ") + s;
    return "[" + all + "]";
}

// "Applikation maximiert öffnen": the window manager takes the main window for maximised, as the
// program does, so that its title bar restores it to the program's normal size and maximises it
// again, the program's frame state following each time. The window manager was not told and took
// the window for normal: a double click on its title bar "maximised" a window that filled the
// screen already, and nothing brought it to its normal size.
TEST_F(MaximisedWindowsTest, TheWindowManagerAndTheProgramAgreeOnAMainWindowStartedMaximised) {
    if (auto missing = display_test::missingTools(Desk::windowManager); !missing.empty())
        GTEST_SKIP() << "missing: " << missing;
    std::ofstream(dir + "/VOROVOZ.INI", std::ios::binary)
        << "[DATA]\r\nDBF=./data\r\n[OPTIONS]\r\nCLOSE=OFF\r\nMAXIMALSTART=ON\r\n";
    display_test::Program p({VOROVOZ_PROBED}, {}, Desk::windowManager);
    ASSERT_TRUE(p.ready());
    ASSERT_NE(p.ask("names"), "0");
    const std::string title = "Quorvant V. 1.1";
    // Both sides: the window manager's state of the window and the program's frame state, and the
    // window on the screen where the program has it.
    // The window manager may still move the window to the place the program gave it after both
    // took the state: the wait ends when the screen shows the program's window there.
    auto agree = [&](bool maximised) {
        const std::string frame = maximised ? "maximised" : "normal";
        std::vector<std::string> states;
        ScreenRect main, shown;
        p.askUntil("idle", [&](const std::string&) {
            states = display_test::shownStates(Desk::windowManager, title);
            main = p.where("main");
            shown = display_test::shownWindow(Desk::windowManager, title);
            return maximisedByTheWindowManager(states) == maximised && p.ask("framestate main") == frame &&
                   record_window_view::inside(shown, main) && (maximised || main.width < 1280);
        });
        EXPECT_EQ(maximisedByTheWindowManager(states), maximised) << listed(states);
        EXPECT_EQ(p.ask("framestate main"), frame);
        EXPECT_TRUE(record_window_view::inside(shown, main))
            << "shown at " << text(shown) << ", the program's window at " << text(main);
        return main;
    };
    ScreenRect maximised = agree(true);
    // The window manager's maximised window: the whole screen below its title bar.
    ScreenRect shown = display_test::shownWindow(Desk::windowManager, title);
    EXPECT_EQ(shown.x, 0) << text(shown);
    EXPECT_EQ(shown.width, 1280) << text(shown);
    EXPECT_EQ(shown.y + shown.height, 1024) << text(shown);

    toggleMainByTitleBar(p);
    ScreenRect normal = agree(false);
    EXPECT_LT(normal.width, 1280);
    EXPECT_LT(normal.height, 1024);
    EXPECT_TRUE(record_window_view::inside(normal, maximised)) << text(normal);

    toggleMainByTitleBar(p);
    EXPECT_EQ(text(agree(true)), text(maximised));
    toggleMainByTitleBar(p);
    EXPECT_EQ(text(agree(false)), text(normal));
    EXPECT_EQ(endFromTheMenu(p), 0);
}

}  // namespace
