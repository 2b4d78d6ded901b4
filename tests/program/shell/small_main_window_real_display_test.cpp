// A record window opened at its normal size in a main window lower or narrower than the window (a
// screen of 800 x 600, or a main window the user made small): it opens inside the main window's
// room, showing its top with the focus in its first field, and its foot with "Sichern" is reached
// by its scroll bar and by Tab. The window kept its size and reached past the main window's lower
// edge, which does not scroll: "Sichern" and "Abbrechen" lay below it, and no scroll bar could
// bring them into sight.

#include <sstream>
#include <string>
#include <vector>

#include "clerk_day_fixture.h"
#include "record_window_view.h"

namespace {

using display_test::ScreenRect;
using namespace record_window_view;
class RecordWindowInASmallMainWindowTest : public ClerkDayTest {
protected:
    // A main window of 720 x 540 with a new request window and, over it, a new offer window, both
    // larger than its room.
    static void openRequestAndOfferInASmallMainWindow(display_test::Program& p) {
        ASSERT_TRUE(p.ready());
        ASSERT_EQ(p.ask("place 40 30 720 540"), "placed");
        p.ask("names");
        fileMenu(p, "v");
        ASSERT_EQ(waitActive(p, "Vorovozn [neu]")["active"], "Vorovozn [neu]");
        fileMenu(p, "b");
        ASSERT_EQ(waitActive(p, "Angebote [neu]")["active"], "Angebote [neu]");
    }
};

struct Opened {
    std::string place;          // the main window's place and size, "" for its own
    std::string menu;           // the item of "~Datei"
    std::string title;          // of the new record window
    std::string first;          // the field that has the focus when it opens
    int width = 0, height = 0;  // its size when it fits, 0 when it is made to fit
};

// Every record window at a screen of 800 x 600 (the main window 0.9 of it), the supplier's also in
// a main window of the program's own size, where it fits and keeps its size.
TEST_F(RecordWindowInASmallMainWindowTest,
       ARecordWindowOpensInsideTheMainWindowAtItsTopAndScrollsToItsButtons) {
    const std::string small = "40 30 720 540";
    const std::vector<Opened> cases{
        {"", "l", "Lieferanten [neu]", "Liefname", 458, 421},
        {small, "l", "Lieferanten [neu]", "Liefname", 458, 421},
        {small, "u", "User [neu]", "Name", 451, 380},
        {small, "g", "Lieferantengruppen [neu]", "Code", 0, 0},
        {small, "v", "Vorovozn [neu]", "Datum", 0, 0},
        {small, "b", "Angebote [neu]", "Matnr", 0, 0},
    };
    for (const Opened& c : cases) {
        SCOPED_TRACE(c.title + " in the main window at " + (c.place.empty() ? "its own size" : c.place));
        display_test::Program p({VOROVOZ_PROBED});
        ASSERT_TRUE(p.ready());
        if (!c.place.empty()) {
            ASSERT_EQ(p.ask("place " + c.place), "placed");
        }
        p.ask("names");
        fileMenu(p, c.menu);
        ASSERT_EQ(waitActive(p, c.title)["active"], c.title);
        EXPECT_EQ(p.ask("idle"), "idle");
        p.ask("forms");
        ScreenRect window = p.where(c.title), room = p.where("appframe");
        EXPECT_TRUE(inside(window, room)) << "the window at " << text(window) << ", the room " << text(room);
        EXPECT_EQ(p.state()["focus"], c.title + "/" + c.first);
        EXPECT_TRUE(seen(p, c.title, c.first)) << whereSeen(p, c.title, c.first);
        if (c.width > 0) {
            EXPECT_EQ(text(window).substr(text(window).find(' ')),
                      " " + std::to_string(c.width) + "x" + std::to_string(c.height));
            EXPECT_EQ(p.ask("scrollbars " + c.title), "0");
        } else {
            ASSERT_EQ(p.ask("scrollbars " + c.title), "2");
            EXPECT_FALSE(seen(p, c.title, "PBSave")) << "the form fits: " << whereSeen(p, c.title, "PBSave");
            scrollDownTo(p, c.title, "PBSave");
        }
        for (const char* button : {"PBSave", "PBCancel"})
            EXPECT_TRUE(seen(p, c.title, button)) << whereSeen(p, c.title, button);
        EXPECT_EQ(p.waitScreenMatches(), "same") << p.probeDirectory();
        EXPECT_EQ(endFromTheMenu(p), 0);
    }
}

// A supplier window in a main window the user made small: the new supplier is saved by a click on
// "Sichern" scrolled into sight by the scroll bar, the next one by a click on it after Tab went
// through every field to it, each field coming into sight as it takes the focus.
TEST_F(RecordWindowInASmallMainWindowTest, ASupplierIsSavedByItsButtonReachedByTheScrollBarAndByTab) {
    display_test::Program p({VOROVOZ_PROBED});
    ASSERT_TRUE(p.ready());
    ASSERT_EQ(p.ask("place 40 30 640 420"), "placed");
    p.ask("names");
    fileMenu(p, "l");
    ASSERT_EQ(waitActive(p, "Lieferanten [neu]")["active"], "Lieferanten [neu]");
    EXPECT_EQ(p.ask("idle"), "idle");
    p.ask("forms");
    EXPECT_TRUE(inside(p.where("Lieferanten [neu]"), p.where("appframe")));
    ASSERT_EQ(p.ask("scrollbars Lieferanten [neu]"), "2");
    ASSERT_EQ(p.state()["focus"], "Lieferanten [neu]/Liefname");
    EXPECT_TRUE(seen(p, "Lieferanten [neu]", "Liefname")) << whereSeen(p, "Lieferanten [neu]", "Liefname");
    EXPECT_FALSE(seen(p, "Lieferanten [neu]", "PBSave"));

    // By the scroll bar.
    p.type("MEIER");
    const std::string edited = "Lieferanten [neu geändert]";
    ASSERT_EQ(p.askUntil("text " + edited + "/Liefname", "MEIER"), "MEIER");
    scrollDownTo(p, edited, "PBSave");
    ASSERT_EQ(p.askUntil("enabled " + edited + "/PBSave", "1"), "1");
    ASSERT_TRUE(p.click(edited + "/PBSave", 10, 10));
    ASSERT_EQ(waitActive(p, "Lieferanten")["active"], "Lieferanten");
    EXPECT_EQ(readTable("LIEF.DBF", "LIEFNAME"), "MEIER\n");

    // By Tab: a new record puts the focus back into the first field, which comes into sight.
    p.key({"alt+Insert"});
    ASSERT_EQ(waitActive(p, "Lieferanten [neu]")["active"], "Lieferanten [neu]");
    ASSERT_EQ(p.askUntil("text Lieferanten [neu]/Lkz", "D"), "D");
    ASSERT_EQ(p.state()["focus"], "Lieferanten [neu]/Liefname");
    EXPECT_TRUE(seen(p, "Lieferanten [neu]", "Liefname")) << whereSeen(p, "Lieferanten [neu]", "Liefname");
    p.type("SCHULZE");
    ASSERT_EQ(p.askUntil("text " + edited + "/Liefname", "SCHULZE"), "SCHULZE");
    std::vector<std::string> visited;
    for (std::string focus = edited + "/Liefname"; focus != edited + "/PBSave";) {
        ASSERT_LT(visited.size(), 20u) << "Tab never reached Sichern";
        p.keyMovingFocus({"Tab"});
        EXPECT_EQ(p.ask("idle"), "idle");
        focus = p.state()["focus"];
        ASSERT_EQ(focus.rfind(edited + "/", 0), 0u) << focus;
        std::string control = focus.substr(edited.size() + 1);
        visited.push_back(control);
        EXPECT_TRUE(seen(p, edited, control)) << whereSeen(p, edited, control);
    }
    EXPECT_GE(visited.size(), 7u);
    ASSERT_TRUE(p.click(edited + "/PBSave", 10, 10));
    ASSERT_EQ(waitActive(p, "Lieferanten")["active"], "Lieferanten");
    EXPECT_EQ(readTable("LIEF.DBF", "LIEFNAME LKZ"), "MEIER|\nSCHULZE|D\n");
    EXPECT_EQ(p.waitScreenMatches(), "same") << p.probeDirectory();
    EXPECT_EQ(endFromTheMenu(p), 0);
}

// The main window made smaller (as the user does on a small screen) while a supplier window is
// open, a name typed into it: the window stays inside the room, made lower with its scroll bars, the
// field being edited still in sight, and the supplier is saved by "Sichern" reached by the bar. The
// window kept its size and reached past the room's lower edge with no scroll bar: "Sichern" could
// not be reached.
TEST_F(RecordWindowInASmallMainWindowTest,
       ASupplierWindowStaysInsideAMainWindowMadeSmallerAndIsSavedByItsButton) {
    display_test::Program p({VOROVOZ_PROBED});
    ASSERT_TRUE(p.ready());
    p.ask("names");
    fileMenu(p, "l");
    const std::string window = "Lieferanten [neu]", edited = "Lieferanten [neu geändert]";
    ASSERT_EQ(waitActive(p, window)["active"], window);
    EXPECT_EQ(p.ask("idle"), "idle");
    ASSERT_EQ(p.ask("scrollbars " + window), "0");
    p.ask("forms");
    p.type("MEIER");
    ASSERT_EQ(p.askUntil("text " + edited + "/Liefname", "MEIER"), "MEIER");
    const ScreenRect opened = p.where(edited);

    ASSERT_EQ(p.ask("place 40 30 640 420"), "placed");
    EXPECT_EQ(p.ask("idle"), "idle");
    p.ask("forms");
    ScreenRect made = p.where(edited), room = p.where("appframe");
    EXPECT_TRUE(inside(made, room)) << "the window at " << text(made) << ", the room " << text(room);
    EXPECT_EQ(made.width, opened.width) << "the window fits the room's width and keeps it";
    ASSERT_EQ(p.ask("scrollbars " + edited), "2");
    EXPECT_EQ(p.state()["focus"], edited + "/Liefname");
    EXPECT_TRUE(seen(p, edited, "Liefname")) << whereSeen(p, edited, "Liefname");
    EXPECT_EQ(p.ask("text " + edited + "/Liefname"), "MEIER");
    scrollDownTo(p, edited, "PBSave");
    ASSERT_EQ(p.askUntil("enabled " + edited + "/PBSave", "1"), "1");
    ASSERT_TRUE(p.click(edited + "/PBSave", 10, 10));
    ASSERT_EQ(waitActive(p, "Lieferanten")["active"], "Lieferanten");
    EXPECT_EQ(readTable("LIEF.DBF", "LIEFNAME"), "MEIER\n");
    EXPECT_EQ(p.waitScreenMatches(), "same") << p.probeDirectory();
    EXPECT_EQ(endFromTheMenu(p), 0);
}

std::string sizeOf(const ScreenRect& r) {
    return std::to_string(r.width) + "x" + std::to_string(r.height);
}

// The supplier window the program made smaller in a main window made small grows back to its own
// size, without scroll bars, when the main window is made larger again, and the supplier typed into
// it is saved by "Sichern" in sight. It stayed small with its scroll bars in a room that held it
// whole. A size the user dragged it to in the small room stays the user's.
TEST_F(RecordWindowInASmallMainWindowTest, ASupplierWindowMadeSmallerGrowsBackWhenTheMainWindowIsMadeLarger) {
    display_test::Program p({VOROVOZ_PROBED});
    ASSERT_TRUE(p.ready());
    p.ask("names");
    fileMenu(p, "l");
    const std::string window = "Lieferanten [neu]", edited = "Lieferanten [neu geändert]";
    ASSERT_EQ(waitActive(p, window)["active"], window);
    EXPECT_EQ(p.ask("idle"), "idle");
    ASSERT_EQ(p.ask("scrollbars " + window), "0");
    const ScreenRect opened = p.where(window);
    ASSERT_EQ(p.ask("place 40 30 640 420"), "placed");
    EXPECT_EQ(p.ask("idle"), "idle");
    ASSERT_EQ(p.ask("scrollbars " + window), "2");
    ASSERT_LT(p.where(window).height, opened.height);
    p.ask("forms");
    p.type("MEIER");
    ASSERT_EQ(p.askUntil("text " + edited + "/Liefname", "MEIER"), "MEIER");

    ASSERT_EQ(p.ask("place 40 30 1000 800"), "placed");
    EXPECT_EQ(p.ask("idle"), "idle");
    p.ask("forms");
    ScreenRect grown = p.where(edited), room = p.where("appframe");
    EXPECT_EQ(sizeOf(grown), sizeOf(opened)) << "the window at " << text(grown);
    EXPECT_TRUE(inside(grown, room)) << "the window at " << text(grown) << ", the room " << text(room);
    EXPECT_EQ(p.ask("scrollbars " + edited), "0");
    for (const char* control : {"Liefname", "PBSave", "PBCancel"})
        EXPECT_TRUE(seen(p, edited, control)) << whereSeen(p, edited, control);
    EXPECT_EQ(p.ask("text " + edited + "/Liefname"), "MEIER");
    ASSERT_EQ(p.askUntil("enabled " + edited + "/PBSave", "1"), "1");
    ASSERT_TRUE(p.click(edited + "/PBSave", 10, 10));
    ASSERT_EQ(waitActive(p, "Lieferanten")["active"], "Lieferanten");
    EXPECT_EQ(readTable("LIEF.DBF", "LIEFNAME"), "MEIER\n");

    // Made smaller again, then dragged by its lower right corner to a size of the user's within the
    // small room: the main window made larger leaves it at that size.
    ASSERT_EQ(p.ask("place 40 30 640 420"), "placed");
    EXPECT_EQ(p.ask("idle"), "idle");
    ScreenRect made = p.where("Lieferanten");
    ASSERT_LT(made.height, opened.height);
    ASSERT_TRUE(p.waitInput("Lieferanten"));
    p.moveTo(made.x + made.width - 2, made.y + made.height - 2);
    p.mouseDown();
    p.moveTo(made.x + made.width - 42, made.y + made.height - 32);
    p.mouseUp();
    const std::string chosen = std::to_string(made.width - 40) + "x" + std::to_string(made.height - 30);
    p.waitUntil([&](const display_test::State&) { return sizeOf(p.where("Lieferanten")) == chosen; });
    EXPECT_EQ(p.ask("idle"), "idle");
    ASSERT_EQ(sizeOf(p.where("Lieferanten")), chosen) << "the drag did not size the window";
    ASSERT_EQ(p.ask("place 40 30 1000 800"), "placed");
    EXPECT_EQ(p.ask("idle"), "idle");
    EXPECT_EQ(sizeOf(p.where("Lieferanten")), chosen);
    EXPECT_EQ(p.ask("scrollbars Lieferanten"), "2");
    EXPECT_EQ(p.waitScreenMatches(), "same") << p.probeDirectory();
    EXPECT_EQ(endFromTheMenu(p), 0);
}

// A size and a place the user chose reaching past the main window's edge are the user's: the
// supplier window dragged larger than the room by its corner, and then moved further by its title
// bar, stays so, when it is maximised and restored and when the main window is made smaller.
TEST_F(RecordWindowInASmallMainWindowTest, AWindowTheUserSizedAndMovedPastTheRoomsEdgeStaysSo) {
    display_test::Program p({VOROVOZ_PROBED});
    ASSERT_TRUE(p.ready());
    p.ask("names");
    fileMenu(p, "l");
    const std::string window = "Lieferanten [neu]";
    ASSERT_EQ(waitActive(p, window)["active"], window);
    EXPECT_EQ(p.ask("idle"), "idle");
    const ScreenRect room = p.where("appframe");
    auto drag = [&](int fromX, int fromY, int dx, int dy, const ScreenRect& expected) {
        ASSERT_TRUE(p.waitInput(window));
        p.moveTo(fromX, fromY);
        p.mouseDown();
        p.moveTo(fromX + dx, fromY + dy);
        p.mouseUp();
        p.waitUntil([&](const display_test::State&) { return text(p.where(window)) == text(expected); });
        EXPECT_EQ(p.ask("idle"), "idle");
        ASSERT_EQ(text(p.where(window)), text(expected)) << "the drag did not take the window there";
    };
    // By its lower right corner past the room's right and lower edges.
    ScreenRect w = p.where(window);
    int dx = room.x + room.width - (w.x + w.width) + 20, dy = room.y + room.height - (w.y + w.height) + 20;
    ASSERT_LT(w.x + w.width + dx, 1270);
    ASSERT_LT(w.y + w.height + dy, 1014);
    drag(w.x + w.width - 2, w.y + w.height - 2, dx, dy, {w.x, w.y, w.width + dx, w.height + dy});
    // By its title bar, to the right.
    w = p.where(window);
    drag(w.x + 60, w.y + 8, 30, 0, {w.x + 30, w.y, w.width, w.height});
    const ScreenRect chosen = p.where(window);
    EXPECT_FALSE(inside(chosen, room));

    p.key({"ctrl+F10"});
    ASSERT_EQ(p.askUntil("framestate " + window, "maximised"), "maximised");
    p.key({"ctrl+F5"});
    ASSERT_EQ(p.askUntil("framestate " + window, "normal"), "normal");
    EXPECT_EQ(p.ask("idle"), "idle");
    EXPECT_EQ(text(p.where(window)), text(chosen)) << "restored";

    // The main window made lower from below (the place's origin is the screen's lower left corner,
    // the screen 1024 high): the room keeps the window at its place from its top.
    ScreenRect main = p.where("main");
    ASSERT_EQ(
        p.ask("place " + std::to_string(main.x) + " " + std::to_string(1024 - (main.y + main.height) + 200) +
              " " + std::to_string(main.width) + " " + std::to_string(main.height - 200)),
        "placed");
    EXPECT_EQ(p.ask("idle"), "idle");
    ASSERT_EQ(p.where("appframe").y, room.y);
    EXPECT_EQ(text(p.where(window)), text(chosen)) << "after the main window was made smaller";
    EXPECT_EQ(p.waitScreenMatches(), "same") << p.probeDirectory();
    EXPECT_EQ(endFromTheMenu(p), 0);
}

// A second record window larger than a small main window's room opens one step down the cascade
// from the first, made as low as the room from there: the first one's title bar stays in sight
// above it. It was put into the cascade's first corner, right over the first window, which the
// user then could not see was open.
TEST_F(RecordWindowInASmallMainWindowTest, ASecondLargeWindowOpensOneStepDownTheCascade) {
    display_test::Program p({VOROVOZ_PROBED});
    ASSERT_NO_FATAL_FAILURE(openRequestAndOfferInASmallMainWindow(p));
    EXPECT_EQ(p.ask("idle"), "idle");
    p.ask("forms");
    ScreenRect first = p.where("Vorovozn [neu]"), second = p.where("Angebote [neu]"),
               room = p.where("appframe");
    for (const ScreenRect& r : {first, second})
        EXPECT_TRUE(inside(r, room)) << "the window at " << text(r) << ", the room " << text(room);
    std::istringstream button(p.ask("framebutton close Vorovozn [neu]"));
    int x = -1, y = -1;
    button >> x >> y;
    ASSERT_TRUE(button) << "no close button";
    EXPECT_LT(y, second.y) << "the first at " << text(first) << ", the second at " << text(second);
    EXPECT_EQ(second.y + second.height, first.y + first.height) << "both reach down to the room's foot";
    EXPECT_EQ(p.state()["focus"], "Angebote [neu]/Matnr");
    EXPECT_TRUE(seen(p, "Angebote [neu]", "Matnr")) << whereSeen(p, "Angebote [neu]", "Matnr");
    ASSERT_EQ(p.ask("scrollbars Angebote [neu]"), "2");
    scrollDownTo(p, "Angebote [neu]", "PBSave");
    for (const char* button : {"PBSave", "PBCancel"})
        EXPECT_TRUE(seen(p, "Angebote [neu]", button)) << whereSeen(p, "Angebote [neu]", button);
    EXPECT_EQ(p.waitScreenMatches(), "same") << p.probeDirectory();
    EXPECT_EQ(endFromTheMenu(p), 0);
}

// "Überlappend" of the window menu over three windows, two of them made as low as the room when
// they opened: each one comes into the room from its step in the cascade. The supplier window, one
// step down, kept its size and reached past the room's foot, "Sichern" out of reach.
TEST_F(RecordWindowInASmallMainWindowTest, CascadingBringsALargeWindowIntoTheRoom) {
    display_test::Program p({VOROVOZ_PROBED});
    ASSERT_NO_FATAL_FAILURE(openRequestAndOfferInASmallMainWindow(p));
    fileMenu(p, "l");
    ASSERT_EQ(waitActive(p, "Lieferanten [neu]")["active"], "Lieferanten [neu]");
    // The first window, made as low as the room at the cascade's first corner, made active.
    p.key({"ctrl+F6"});
    ASSERT_EQ(waitActive(p, "Vorovozn [neu]")["active"], "Vorovozn [neu]");
    p.key({"F10"});
    ASSERT_EQ(p.askUntil("menus", "1 ~Datei"), "1 ~Datei");
    p.key({"Right"});
    ASSERT_EQ(p.askUntil("menus", "1 ~Fenster"), "1 ~Fenster");
    p.key({"l"});
    p.waitUntil([](const display_test::State& s) { return s["menus"].empty() || s["menus"] == "0"; });
    EXPECT_EQ(p.ask("idle"), "idle");
    p.ask("forms");
    const ScreenRect room = p.where("appframe");
    for (const char* title : {"Angebote [neu]", "Lieferanten [neu]", "Vorovozn [neu]"}) {
        ScreenRect r = p.where(title);
        EXPECT_TRUE(inside(r, room)) << title << " at " << text(r) << ", the room " << text(room);
    }
    EXPECT_EQ(p.waitScreenMatches(), "same") << p.probeDirectory();
    EXPECT_EQ(endFromTheMenu(p), 0);
}

}  // namespace
