// The page frame around the page area and the line that continues it on the rider strip.

#include "library/tabs/object_lists.h"
#include "library/tabs/vkTabControl.h"
#include "library/tabs/vkTabRider.h"
#include "platform/gfx/ps.h"

namespace {

struct Line {
    int color;
    host::PointF from, to;
};

void drawLines(host::PS& ps, const std::vector<Line>& lines) {
    for (const Line& l : lines) {
        ps.setLineColor(l.color);
        ps.drawLine(l.from, l.to);
    }
}

}  // namespace

// The right edge of the last rider in row 1, in the strip's coordinates; 0 without a rider, so
// that the rider line then runs over the whole width.
double vkTabControl::GetRightX() const {
    host::Value front = entryAt(aTabRow, 1);
    host::Value last = entryAt(front, lengthOf(front));
    auto rider = last.isObject() ? last.objectAs<vkTabRider>() : nullptr;
    return rider ? rider->currentPos().x + rider->currentSize().width : 0;
}

// Lit from the upper left; the side towards the riders is drawn on the strip.
void vkTabControl::PaintPageFrame() {
    // The frame lies just outside the page area. A page at {10, 20} of size {200, 100} gives x =
    // 7, y = 18, w = 205 and h = 105, so the frame reaches from 7 to 212 across and from 18 to 123
    // in height.
    const double x = entryAt(aPagePos, 1).number() - 3, y = entryAt(aPagePos, 2).number() - 2;
    const double w = entryAt(aPageSize, 1).number() + 5, h = entryAt(aPageSize, 2).number() + 5;
    if (auto holder = parent()) {
        // The page area belongs to the window holding the control, so these lines need that
        // window's presentation space; PaintRiderLine locks the strip's own. Each successful lock
        // is paired with an unlock.
        if (auto ps = holder->lockPS()) {
            if (lTopPosition)
                drawLines(*ps, {{1, {x, y - 1}, {x + w, y - 1}},
                                {1, {x + w, y - 1}, {x + w, y + h}},
                                {0, {x, y + h}, {x, y}},
                                {8, {x + 1, y}, {x + w - 1, y}},
                                {8, {x + w - 1, y}, {x + w - 1, y + h - 1}}});
            else
                drawLines(*ps, {{1, {x + w - 1, y}, {x + w - 1, y + h}},
                                {0, {x + w - 2, y + h}, {x, y + h}},
                                {0, {x, y + h}, {x, y}},
                                {8, {x + w - 2, y}, {x + w - 2, y + h - 1}}});
            holder->unlockPS(ps);
        }
    }
    PaintRiderLine();
}

void vkTabControl::PaintRiderLine() {
    auto ps = lockPS();
    if (!ps)
        return;
    // The line covers only the stretch right of the last rider: with W = 300 and r = 180 it runs
    // from 299 back to 180 when lTopPosition is set.
    const double W = currentSize().width, T = currentSize().height, r = GetRightX();
    if (lTopPosition)
        drawLines(*ps, {{0, {W - 1, 0}, {r, 0}}});
    else
        drawLines(*ps, {{8, {W - 2, T - 1}, {r, T - 1}},
                        {1, {W, T - 1}, {W - 1, T - 1}},
                        {1, {W - 1, T - 2}, {r, T - 2}}});
    unlockPS(ps);
}
