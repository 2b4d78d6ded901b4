// Child windows of the main window at the real display: painting when they overlap and come to
// the front, the title bars drawn active, and where the focus goes when windows are activated.

#include <sstream>
#include <tuple>

#include "tests/display/demo_fixture.h"

namespace {

using display_test::State;

// The windows open cascaded, so the second covers part of the first. "lit" lists the titles drawn
// active, joined by "|": the main window "Lager" and one child.
TEST_F(DemoTest, OverlappingChildWindowsArePaintedWholeAndOneChildTitleIsActive) {
    ASSERT_EQ(demo->ask("open"), "Artikel 1");
    ASSERT_EQ(demo->ask("open"), "Artikel 2");
    State s = focusOn("Artikel 2/name");
    EXPECT_EQ(s["focus"], "Artikel 2/name");
    EXPECT_EQ(s["lit"], "Lager|Artikel 2") << "the main window stays lit while its child is active";
    EXPECT_EQ(demo->waitScreenMatches(), "same") << "second window cascaded over the first";

    // With two children open, ctrl+F6 can only lead to the other one, which then has to paint the
    // part that was covered.
    demo->key({"ctrl+F6"});
    s = focusOn("Artikel 1/name");
    EXPECT_EQ(s["focus"], "Artikel 1/name");
    EXPECT_EQ(s["lit"], "Lager|Artikel 1");
    EXPECT_EQ(demo->waitScreenMatches(), "same") << "first window brought to the front";
}

// Artikel 1 had its focus in "name" before; the click goes to "ort", so a window that restores its
// earlier field on activation shows up as the wrong focus.
TEST_F(DemoTest, AClickIntoAFieldOfAnotherWindowLeavesTheFocusInThatField) {
    ASSERT_EQ(demo->ask("open"), "Artikel 1");
    ASSERT_EQ(demo->ask("open"), "Artikel 2");
    focusOn("Artikel 2/name");
    ASSERT_EQ(demo->ask("tile"), "tiled");
    // Two rectangles are apart when one ends before the other begins on either axis, with one
    // shared pixel let through. Side by side at offsets 0 and 430 with a width of 430, 0 + 430 <=
    // 430 + 1 holds.
    auto apart = [&](const State&) {
        auto a = demo->where("Artikel 1"), b = demo->where("Artikel 2");
        return a.x + a.width <= b.x + 1 || b.x + b.width <= a.x + 1 || a.y + a.height <= b.y + 1 ||
               b.y + b.height <= a.y + 1;
    };
    // The lambda ignores the state it is given and asks for both positions again, so this checks
    // the windows as they stand after the wait.
    ASSERT_TRUE(apart(demo->waitUntil(apart))) << "the tiled windows do not overlap";
    ASSERT_TRUE(demo->click("Artikel 1/ort", 20, 8));
    State s = focusOn("Artikel 1/ort");
    EXPECT_EQ(s["focus"], "Artikel 1/ort") << "the remembered field took the focus back";
    EXPECT_EQ(s["lit"], "Lager|Artikel 1");
    EXPECT_EQ(demo->waitScreenMatches(), "same");
}

TEST_F(DemoTest, TwoWindowsShownByOneHandlerLeaveTheFocusInTheLastAndTheProgramTakesInput) {
    // One command opens both windows before it answers, so the program handles no separate request
    // between the two.
    ASSERT_EQ(demo->ask("open2"), "Artikel 1|Artikel 2");
    State s = focusOn("Artikel 2/name");
    EXPECT_EQ(s["focus"], "Artikel 2/name");
    EXPECT_EQ(demo->ask("idle"), "idle") << "the two windows keep taking the focus from each other";
    demo->type("Müller");
    EXPECT_EQ(demo->waitScreenMatches(), "same");
    EXPECT_EQ(demo->state()["focus"], "Artikel 2/name");
}

TEST_F(DemoTest, ClosingTheActiveChildWindowLeavesTheKeyboardWithTheNextOne) {
    ASSERT_EQ(demo->ask("open"), "Artikel 1");
    ASSERT_EQ(demo->ask("open"), "Artikel 2");
    focusOn("Artikel 2/name");
    demo->key({"ctrl+F4"});
    State s = focusOn("Artikel 1/name");
    EXPECT_EQ(s["focus"], "Artikel 1/name") << "no window took the keyboard: " << s.line;
    EXPECT_EQ(s["lit"], "Lager|Artikel 1");
    // The reported focus alone does not show that keys arrive; Tab moving on to "ort" does.
    demo->key({"Tab"});
    EXPECT_EQ(focusOn("Artikel 1/ort")["focus"], "Artikel 1/ort") << "keys reach the remaining window";
    EXPECT_EQ(demo->waitScreenMatches(), "same");
}

TEST_F(DemoTest, TheMaximiseButtonOfAChildWindowMaximisesAndRestoresIt) {
    ASSERT_EQ(demo->ask("open"), "Artikel 1");
    focusOn("Artikel 1/name");
    display_test::ScreenRect normal;
    // Each poll overwrites the rectangle, so the wait leaves the one read last, which the restored
    // window is compared with at the end.
    demo->waitUntil([&](const State&) { return (normal = demo->where("Artikel 1")).valid(); });
    display_test::ScreenRect main = demo->where("main");
    ASSERT_TRUE(normal.valid() && main.valid());
    // The button's place is asked for before each click because it moves with the width of the
    // title bar. An answer that is not two numbers fails the stream, and the assertion then
    // returns before the click.
    auto clickMaximiseButton = [&] {
        std::istringstream at(demo->ask("framebutton maximise Artikel 1"));
        int x = -1, y = -1;
        at >> x >> y;
        ASSERT_TRUE(at) << "no maximise button";
        ASSERT_TRUE(demo->waitInput("Artikel 1"));
        demo->clickAt(x, y);
    };

    clickMaximiseButton();
    ASSERT_EQ(demo->askUntil("framestate Artikel 1", "maximised"), "maximised");
    display_test::ScreenRect maximised = demo->where("Artikel 1");
    EXPECT_GT(maximised.width, normal.width);
    EXPECT_GT(maximised.height, normal.height);
    EXPECT_TRUE(maximised.x >= main.x && maximised.y >= main.y &&
                maximised.x + maximised.width <= main.x + main.width &&
                maximised.y + maximised.height <= main.y + main.height)
        << "the maximised window leaves its main window";
    State s = demo->state();
    EXPECT_EQ(s["focus"], "Artikel 1/name");
    EXPECT_EQ(s["lit"], "Lager|Artikel 1");
    EXPECT_EQ(demo->waitScreenMatches(), "same") << "maximised";
    demo->type("Tisch");
    EXPECT_EQ(demo->askUntil("text Artikel 1/name", "Tisch"), "Tisch")
        << "the keyboard stays with the window";

    clickMaximiseButton();  // now the restore button, at the right end of the wider title bar
    ASSERT_EQ(demo->askUntil("framestate Artikel 1", "normal"), "normal");
    display_test::ScreenRect restored = demo->where("Artikel 1");
    EXPECT_EQ(std::tie(restored.x, restored.y, restored.width, restored.height),
              std::tie(normal.x, normal.y, normal.width, normal.height));
    EXPECT_EQ(demo->state()["focus"], "Artikel 1/name");
    EXPECT_EQ(demo->waitScreenMatches(), "same") << "restored";
}

// Opens the main window's "~Fenster" menu with the keys and chooses its item by position.
void windowMenuItem(display_test::Program& demo, int position) {
    // Each menu is waited for before the next key, since Right must act on the open "~Datei" menu
    // and Down on "~Fenster".
    demo.key({"F10"});
    ASSERT_EQ(demo.askUntil("menus", "1 ~Datei"), "1 ~Datei");
    demo.key({"Right"});
    ASSERT_EQ(demo.askUntil("menus", "1 ~Fenster"), "1 ~Fenster");
    // Positions count from 1 and the open menu starts at its first item, so position 1 sends no
    // Down and position 2 sends one.
    for (int i = 1; i < position; ++i)
        demo.key({"Down"});
    demo.key({"Return"});
}

TEST_F(DemoTest, CascadingTiledWindowsGivesThemTheirSizesBackWithTheirFormsFromTheTop) {
    ASSERT_EQ(demo->ask("open2"), "Artikel 1|Artikel 2");
    auto size = [&](const std::string& title) {
        display_test::ScreenRect r = demo->where(title);
        return std::to_string(r.width) + "x" + std::to_string(r.height);
    };
    // Where the form's first field stands below its window's top-left corner.
    auto fieldOffset = [&](const std::string& title) {
        display_test::ScreenRect window = demo->where(title), field = demo->where(title + "/name");
        return std::to_string(field.x - window.x) + "," + std::to_string(field.y - window.y);
    };
    demo->waitUntil([&](const display_test::State&) { return size("Artikel 2") == "430x330"; });
    ASSERT_EQ(size("Artikel 1"), "430x330");
    // This offset reveals scrolling: a form scrolled down by 20 pixels would show its field 20
    // pixels nearer to the window's top.
    const std::string offset = fieldOffset("Artikel 1");
    ASSERT_EQ(fieldOffset("Artikel 2"), offset);
    windowMenuItem(*demo, 2);  // "~Nebeneinander"
    demo->waitUntil([&](const display_test::State&) { return size("Artikel 1") != "430x330"; });
    std::string tiled = size("Artikel 1");
    ASSERT_NE(tiled, "430x330") << "not tiled";
    EXPECT_EQ(fieldOffset("Artikel 1"), offset) << "tiled";
    windowMenuItem(*demo, 1);  // "~Überlappend"
    // Waits only for the tiled size to go, not for 430x330, so a cascade to some other size still
    // reaches the comparison below.
    demo->waitUntil([&](const display_test::State&) { return size("Artikel 1") != tiled; });
    EXPECT_EQ(size("Artikel 1"), "430x330") << "the cascade keeps the tiled strips";
    EXPECT_EQ(size("Artikel 2"), "430x330");
    EXPECT_EQ(demo->ask("idle"), "idle");
    // The form shows from its top again, not scrolled to the bottom of the room the taller strip
    // gave it.
    EXPECT_EQ(fieldOffset("Artikel 1"), offset);
    EXPECT_EQ(fieldOffset("Artikel 2"), offset);
    EXPECT_EQ(demo->waitScreenMatches(), "same");
}

}  // namespace
