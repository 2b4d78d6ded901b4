// What is left of a rectangle once holes are cut out: pieces that cover every other pixel once.

#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "platform/gfx/rect_region.h"

namespace host {
namespace {

TEST(RectRegion, ThePiecesCoverEveryPixelOutsideTheHolesOnce) {
    // Both ends belong to the rectangle, so this is 20 x 15 = 300 pixels. The hole inside, x 5 to
    // 9 and y 5 to 8, takes 20 of them and leaves 280 to cover.
    const Rect area{0, 0, 19, 14};
    struct Case {
        const char* what;
        std::vector<Rect> holes;
    };
    const Case cases[] = {
        {"no hole", {}},
        {"a hole inside", {{5, 5, 9, 8}}},
        {"a hole across an edge", {{15, -3, 25, 4}}},
        {"two holes that overlap", {{2, 2, 10, 10}, {8, 8, 16, 12}}},
        {"a hole beside it", {{30, 0, 40, 10}}},
        {"a hole over all of it", {{-1, -1, 20, 15}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Pixels covered so far. insert() answers false in second for a pixel already there, which
        // is how pieces that overlap show up.
        std::set<std::pair<int, int>> covered;
        for (const Rect& piece : subtracted(area, c.holes))
            for (int y = piece.y1; y <= piece.y2; ++y)
                for (int x = piece.x1; x <= piece.x2; ++x)
                    EXPECT_TRUE(covered.insert({x, y}).second) << "twice: " << x << "," << y;
        // The second pass finds gaps and pixels covered inside a hole. How the area is cut into
        // pieces is left open, so subtracted() may split it differently.
        for (int y = area.y1; y <= area.y2; ++y)
            for (int x = area.x1; x <= area.x2; ++x) {
                bool inHole = false;
                for (const Rect& h : c.holes)
                    inHole = inHole || h.contains({x, y});
                EXPECT_EQ(covered.count({x, y}), inHole ? 0u : 1u) << x << "," << y;
            }
    }
}

}  // namespace
}  // namespace host
