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
