// The mouse pointer the display shows over host windows.

#include <gtest/gtest.h>

#include "platform/qt/application.h"
#include "platform/qt/display_pointer.h"
#include "platform/qt/testing/shown_window.h"
#include "tests/platform/events/ui_test_support.h"

namespace host::testing {
namespace {

class DisplayPointerTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        qt::ensureApplication();
    }
};

TEST_F(DisplayPointerTest, AWindowShowsItsOwnPointerOrItsNearestAncestorsOrTheArrow) {
    auto a = dialog("a");
    auto bar = child<TracedStatic>("bar", a->drawingArea(), {0, 0}, {200, 30});
    auto button = child<TracedButton>("button", bar, {2, 2}, {26, 26});
    EXPECT_EQ(qt::pointerOf(button), qt::PointerChoice{});
    bar->setPointer("", 2500, 1);
    EXPECT_EQ(qt::pointerOf(button), (qt::PointerChoice{1, "", 2500}));
    button->setPointer("", 1, 2);
    EXPECT_EQ(qt::pointerOf(button), (qt::PointerChoice{2, "", 1}));
    EXPECT_EQ(qt::pointerOf(nullptr), qt::PointerChoice{});

    struct Case {
        qt::PointerChoice choice;
        qt::PointerShape shape;
    } cases[] = {
        {{}, qt::PointerShape::arrow},
        {{1, "", 2500}, qt::PointerShape::picture},         // the program's hand
        {{1, "  ", 2500}, qt::PointerShape::picture},       // blanks name the program too
        {{2, "", 1}, qt::PointerShape::arrow},              // the system pointer
        {{1, "", 4711}, qt::PointerShape::arrow},           // no such resource
        {{1, "other.dll", 2500}, qt::PointerShape::arrow},  // no such file
    };
    for (auto& c : cases)
        EXPECT_EQ(qt::lookOf(c.choice).shape, c.shape) << c.choice.module << " " << c.choice.id;
    // The hand acts at the tip of its finger, not at a corner of the picture.
    qt::PointerLook hand = qt::lookOf(qt::PointerChoice{1, "", 2500});
    EXPECT_EQ(hand.width, 32);
    EXPECT_EQ(hand.height, 32);
    EXPECT_GT(hand.hotX, 0);
    EXPECT_EQ(hand.hotY, 0);
}

TEST_F(DisplayPointerTest, TheQtWindowTakesThePointerOfTheWindowUnderTheMouseAndFollowsChanges) {
    auto a = dialog("a", {100, 100}, {300, 200});
    auto button = child<TracedButton>("button", a->drawingArea(), {10, 10}, {80, 24});
    button->setPointer("", 2500, 1);
    qt::ShownWindow window(a);
    // Qt rows count down from the top of the window; the model's y counts up from its bottom.
    PointF client = a->clientPos();
    auto move = [&](double x, double y) { window.moveMouse(x, a->currentSize().height - 1 - y); };
    move(client.x + 20, client.y + 20);
    EXPECT_EQ(window.pointer().shape, qt::PointerShape::picture);
    move(5, a->currentSize().height - 5);  // the title bar
    EXPECT_EQ(window.pointer().shape, qt::PointerShape::arrow);
    move(client.x + 20, client.y + 20);
    EXPECT_EQ(window.pointer().shape, qt::PointerShape::picture);
    // The program disables the button and gives it the system pointer while the mouse rests there.
    button->setPointer("", 1, 2);
    window.sync();
    EXPECT_EQ(window.pointer().shape, qt::PointerShape::arrow);
}

}  // namespace
}  // namespace host::testing
