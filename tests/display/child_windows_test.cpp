// Child windows of the main window at the real display: painting when they overlap and come to
// the front, the title bars drawn active, and where the focus goes when windows are activated.

#include "tests/display/demo_fixture.h"

namespace {

using display_test::State;

TEST_F(DemoTest, OverlappingChildWindowsArePaintedWholeAndOneChildTitleIsActive) {
    ASSERT_EQ(demo->ask("open"), "Artikel 1");
    ASSERT_EQ(demo->ask("open"), "Artikel 2");
    State s = focusOn("Artikel 2/name");
    EXPECT_EQ(s["focus"], "Artikel 2/name");
    EXPECT_EQ(s["lit"], "Lager|Artikel 2") << "the main window stays lit while its child is active";
    EXPECT_EQ(demo->waitScreenMatches(), "same") << "second window cascaded over the first";

    demo->key({"ctrl+F6"});
    s = focusOn("Artikel 1/name");
    EXPECT_EQ(s["focus"], "Artikel 1/name");
    EXPECT_EQ(s["lit"], "Lager|Artikel 1");
    EXPECT_EQ(demo->waitScreenMatches(), "same") << "first window brought to the front";
}

TEST_F(DemoTest, AClickIntoAFieldOfAnotherWindowLeavesTheFocusInThatField) {
    ASSERT_EQ(demo->ask("open"), "Artikel 1");
    ASSERT_EQ(demo->ask("open"), "Artikel 2");
    focusOn("Artikel 2/name");
    ASSERT_EQ(demo->ask("tile"), "tiled");
    auto apart = [&](const State&) {
        auto a = demo->where("Artikel 1"), b = demo->where("Artikel 2");
        return a.x + a.width <= b.x + 1 || b.x + b.width <= a.x + 1 || a.y + a.height <= b.y + 1 ||
               b.y + b.height <= a.y + 1;
    };
    ASSERT_TRUE(apart(demo->waitUntil(apart))) << "the tiled windows do not overlap";
    ASSERT_TRUE(demo->click("Artikel 1/ort", 20, 8));
    State s = focusOn("Artikel 1/ort");
    EXPECT_EQ(s["focus"], "Artikel 1/ort") << "the remembered field took the focus back";
    EXPECT_EQ(s["lit"], "Lager|Artikel 1");
    EXPECT_EQ(demo->waitScreenMatches(), "same");
}

TEST_F(DemoTest, TwoWindowsShownByOneHandlerLeaveTheFocusInTheLastAndTheProgramTakesInput) {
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
    demo->key({"Tab"});
    EXPECT_EQ(focusOn("Artikel 1/ort")["focus"], "Artikel 1/ort") << "keys reach the remaining window";
    EXPECT_EQ(demo->waitScreenMatches(), "same");
}

}  // namespace
