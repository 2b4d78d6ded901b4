#include <gtest/gtest.h>

#include <atomic>

#include "platform/core/ui_hooks.h"
#include "platform/core/yield_point.h"
#include "platform/gfx/font.h"
#include "platform/gui/input.h"
#include "platform/sys/window_hooks.h"
#include "platform/threads/thread.h"
#include "tests/platform/events/ui_test_support.h"

namespace host::testing {
namespace {

using HooksConnectionTest = UiTest;

TEST_F(HooksConnectionTest, TheBaseServicesAskTheWindowModel) {
    auto a = dialog("a", {100, 50}, {300, 200});
    auto s = child<TracedStatic>("s", a->drawingArea(), {10, 20}, {50, 20});
    run();
    // Held by the test thread; the hooks take the host lock themselves (recursively here).
    EXPECT_EQ(window_hooks::systemMetric(window_hooks::kCaptionHeight), 19);
    EXPECT_EQ(window_hooks::systemMetric(0), 1024);
    EXPECT_EQ(window_hooks::systemMetric(1), 768);
    EXPECT_EQ(window_hooks::topWindow(a->drawingArea()->hwnd()), s->hwnd());
    EXPECT_EQ(window_hooks::topWindow(s->hwnd()), 0);
    window_hooks::Point p{1, 2};
    ASSERT_TRUE(window_hooks::clientToScreen(s->hwnd(), p));
    PointF at = s->positionOnDesktop();
    EXPECT_EQ(p.x, long(at.x) + 1);
    EXPECT_EQ(p.y, long(at.y) + 2);
    ASSERT_TRUE(window_hooks::screenToClient(s->hwnd(), p));
    EXPECT_EQ(p.x, 1);
    EXPECT_FALSE(window_hooks::clientToScreen(987654321, p));

    input::setModifiers(true, false);
    EXPECT_TRUE(ui_hooks::shiftDown());
    EXPECT_FALSE(ui_hooks::ctrlDown());
    input::setModifiers(false, false);
    EXPECT_FALSE(ui_hooks::shiftDown());

    Size w = textExtent("10.Courier New", "WWWW");
    auto hooked = ui_hooks::textExtent("WWWW", "10.Courier New");
    EXPECT_EQ(hooked.width, w.width);
    EXPECT_EQ(hooked.height, w.height);
    auto metrics = ui_hooks::textMetrics(s->hwnd());
    EXPECT_EQ(metrics[0], screenFontMetrics(kDefaultFont).height);
    // Pitch and family: the low bit set means variable pitch, so a proportional face must carry it.
    EXPECT_EQ(metrics[18] & 0x01, 0x01);
}

TEST_F(HooksConnectionTest, ALongLoopOnTheGuiThreadLetsOtherThreadsRunAtItsYieldPoints) {
    auto a = dialog("a");
    run();
    std::atomic<bool> ran = false;
    auto worker = make<Thread>();
    worker->start(Block([&](const Args&) {
        ran = true;
        return Value();
    }));
    // The loop holds the host lock throughout; only its yield points let the worker in, and only
    // once 50 ms of the platform clock have passed since the last.
    auto clock = clock::manual();
    for (int i = 0; i < 1000 && !ran; ++i)
        yieldPoint();
    EXPECT_FALSE(ran);
    for (int i = 0; i < 1000 && !ran; ++i) {
        clock->advance(std::chrono::milliseconds(50));
        yieldPoint();
    }
    EXPECT_TRUE(ran);
    worker->synchronize(0);
}

}  // namespace
}  // namespace host::testing
