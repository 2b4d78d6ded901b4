// The main window resized at the real display: its child windows keep their place below its
// top-left corner, as a desktop window keeps its children.

#include "tests/display/demo_fixture.h"

namespace {

TEST_F(DemoTest, ChildWindowsKeepTheirDistanceFromTheTopLeftWhenTheMainWindowIsResized) {
    ASSERT_EQ(demo->ask("open"), "Artikel 1");
    focusOn("Artikel 1/name");
    display_test::ScreenRect child;
    demo->waitUntil([&](const display_test::State&) { return (child = demo->where("Artikel 1")).valid(); });
    display_test::ScreenRect main = demo->where("main");
    ASSERT_TRUE(child.valid() && main.valid());
    for (int height : {600, 900}) {
        ASSERT_EQ(demo->ask("mainsize 900 " + std::to_string(height)), "resized");
        display_test::ScreenRect after;
        demo->waitUntil([&](const display_test::State&) {
            after = demo->where("main");
            return after.height == height;
        });
        ASSERT_EQ(after.height, height);
        display_test::ScreenRect moved = demo->where("Artikel 1");
        EXPECT_EQ(moved.y - after.y, child.y - main.y) << "the child slid with the bottom edge";
        EXPECT_EQ(moved.x - after.x, child.x - main.x);
        EXPECT_EQ(demo->waitScreenMatches(), "same");
    }
}

}  // namespace

// A record window dragged taller by its bottom border keeps its controls below its title bar, as
// a native dialog does, and the screen shows what the model draws.
TEST_F(DemoTest, ControlsKeepTheirDistanceFromTheTopWhenARecordWindowIsDraggedTaller) {
    ASSERT_EQ(demo->ask("open"), "Artikel 1");
    focusOn("Artikel 1/name");
    display_test::ScreenRect child, field;
    demo->waitUntil([&](const display_test::State&) {
        child = demo->where("Artikel 1");
        field = demo->where("Artikel 1/name");
        return child.valid() && field.valid();
    });
    ASSERT_TRUE(child.valid() && field.valid());
    int grow = 120;
    demo->moveTo(child.x + child.width / 2, child.y + child.height - 2);
    demo->mouseDown();
    demo->moveTo(child.x + child.width / 2, child.y + child.height - 2 + grow);
    demo->mouseUp();
    display_test::ScreenRect taller;
    demo->waitUntil([&](const display_test::State&) {
        taller = demo->where("Artikel 1");
        return taller.height == child.height + grow;
    });
    ASSERT_EQ(taller.height, child.height + grow) << "the border drag did not resize the window";
    display_test::ScreenRect moved = demo->where("Artikel 1/name");
    EXPECT_EQ(moved.y - taller.y, field.y - child.y) << "the field slid down with the bottom edge";
    EXPECT_EQ(moved.x - taller.x, field.x - child.x);
    EXPECT_EQ(demo->waitScreenMatches(), "same");
}
