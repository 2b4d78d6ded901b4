/*
 * Checks the window hooks both ways: the free functions give fixed answers while nothing is
 * installed, then go through an installed set until the previous one is put back. The installed
 * set is shared state, so the first test counts on no other hooks being in place.
 */
#include "platform/sys/window_hooks.h"

#include <gtest/gtest.h>

namespace hooks = host::window_hooks;

TEST(WindowHooks, AnswerFixedDefaultsUntilTheDisplayConnectsThem) {
    EXPECT_EQ(hooks::systemMetric(hooks::kCaptionHeight), 19);
    EXPECT_EQ(hooks::systemMetric(0), 1024);
    EXPECT_EQ(hooks::systemMetric(1), 768);
    EXPECT_EQ(hooks::systemMetric(77), 0);
    EXPECT_EQ(hooks::topWindow(5), 0);
    hooks::Point p{3, 4};
    EXPECT_FALSE(hooks::clientToScreen(5, p));
    EXPECT_FALSE(hooks::screenToClient(5, p));
    // A refused conversion leaves the point as it was.
    EXPECT_EQ(p.x, 3);
    EXPECT_EQ(p.y, 4);
    EXPECT_EQ(hooks::getDC(5), 0);
    EXPECT_EQ(hooks::sysColor(15), 0xC0C0C0);
    EXPECT_EQ(hooks::sysColor(99), 0);
    EXPECT_EQ(hooks::setBackColor(1, 0), hooks::kInvalidColor);
}

TEST(WindowHooks, InstalledHooksAnswerAndThePreviousSetComesBack) {
    hooks::Hooks mine;
    mine.systemMetric = [](int index) { return index == hooks::kCaptionHeight ? 18L : -1L; };
    // Uses both arguments: window 10 turns (1, 2) into (11, 102).
    mine.clientToScreen = [](long window, hooks::Point& p) {
        p.x += window;
        p.y += 100;
        return true;
    };
    hooks::Hooks previous = hooks::install(mine);
    EXPECT_EQ(hooks::systemMetric(hooks::kCaptionHeight), 18);
    hooks::Point p{1, 2};
    EXPECT_TRUE(hooks::clientToScreen(10, p));
    EXPECT_EQ(p.x, 11);
    EXPECT_EQ(p.y, 102);
    // Hooks left empty keep their defaults.
    EXPECT_EQ(hooks::topWindow(1), 0);
    // Without this, the caption height would stay 18 for later tests in the process.
    hooks::install(previous);
    EXPECT_EQ(hooks::systemMetric(hooks::kCaptionHeight), 19);
}
