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
using RecordWindowInASmallMainWindowTest = ClerkDayTest;

struct Opened {
    std::string place;  // the main window's place and size, "" for its own
    std::string menu;   // the item of "~Datei"
    std::string title;  // of the new record window
    std::string first;  // the field that has the focus when it opens
    int width = 0, height = 0;  // its size when it fits, 0 when it is made to fit
};

// Every record window at a screen of 800 x 600 (the main window 0.9 of it), the supplier's also in
// a main window of the program's own size, where it fits and keeps its size.
TEST_F(RecordWindowInASmallMainWindowTest, ARecordWindowOpensInsideTheMainWindowAtItsTopAndScrollsToItsButtons) {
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

}  // namespace
