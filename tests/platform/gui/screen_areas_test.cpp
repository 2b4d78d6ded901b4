/*
 * Checks which screen area a rectangle is given and what stands in when no monitors are known.
 * Each test installs its own source with setScreenAreaSource, asks screenAreaOf and compares
 * fields of the answer. The fixture empties the source after each test, so that no test sees
 * another's monitors.
 */
#include "platform/gui/screen_areas.h"

#include <gtest/gtest.h>

#include "platform/gui/desktop.h"
#include "tests/platform/events/ui_test_support.h"

namespace host::testing {
namespace {

// Two monitors of 1280 x 1024 side by side, a panel of 60 along the bottom of the left one.
const std::vector<ScreenArea> kTwoMonitors = {
    {{{0, 0}, {1280, 1024}}, {{0, 60}, {1280, 964}}},
    {{{1280, 0}, {1280, 1024}}, {{1280, 0}, {1280, 1024}}},
};

class ScreenAreasTest : public UiTest {
protected:
    void TearDown() override {
        setScreenAreaSource({});
        UiTest::TearDown();
    }
};

TEST_F(ScreenAreasTest, ARectangleBelongsToTheMonitorThatHoldsMostOfIt) {
    setScreenAreaSource([] { return kTwoMonitors; });
    // The larger overlap decides: x from 1000 to 1800 has 280 on the left monitor and 520 on the
    // right, so 1280 is expected. Without overlap the nearest monitor is.
    struct Case {
        const char* what;
        ScreenRectF rect;
        double monitorX;
    } cases[] = {
        {"inside the right one", {{1400, 100}, {800, 600}}, 1280},
        {"across both, most on the right", {{1000, 100}, {800, 600}}, 1280},
        {"across both, most on the left", {{700, 100}, {800, 600}}, 0},
        {"below the right one's bottom edge, partly on it", {{1400, -700}, {1100, 800}}, 1280},
        {"off every edge, nearest to the right one", {{2700, 2000}, {100, 100}}, 1280},
        {"off every edge, nearest to the left one", {{-500, -900}, {100, 100}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(screenAreaOf(c.rect).whole.pos.x, c.monitorX);
    }
    // The primary one, first, for a window that is none.
    EXPECT_EQ(screenAreaOf(std::shared_ptr<Window>()).work.pos.y, 60);
}

TEST_F(ScreenAreasTest, WithoutMonitorsTheDesktopIsTheOneAllFree) {
    test::setDesktopSize({1024, 768});
    // An unset source and one that returns an empty list must both fall back on the desktop, even
    // for a rectangle far outside it.
    for (auto source : {std::function<std::vector<ScreenArea>()>(),
                        std::function<std::vector<ScreenArea>()>([] { return std::vector<ScreenArea>(); })}) {
        setScreenAreaSource(source);
        ScreenArea a = screenAreaOf(ScreenRectF{{5000, 5000}, {10, 10}});
        EXPECT_EQ(a.work.size.width, 1024);
        EXPECT_EQ(a.work.size.height, 768);
        EXPECT_EQ(a.whole.pos.x, 0);
    }
}

}  // namespace
}  // namespace host::testing
