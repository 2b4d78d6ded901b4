// The row of blocks of the progress item and the message centred over it.

#include <algorithm>
#include <cmath>

#include "library/bars/vkProgressItem.h"
#include "platform/gfx/font_object.h"
#include "platform/gfx/ps.h"

namespace {

using host::Value;

constexpr int kWhite = -2;

// Leaves the area colour changed in the presentation space, so each call passes its own colour
// rather than relying on an earlier one.
void fill(host::PS& ps, int color, host::PointF a, host::PointF b) {
    ps.setAreaColor(color);
    ps.box(a, b, host::kBoxFill);
}

Value point(double x, double y) {
    return Value::array({x, y});
}

}  // namespace

// Takes and releases the presentation space itself, so callers hold no lock. Painting also changes
// state: HDisplay may wrap nCurrent, whether the call comes from Advance on the worker thread or
// from a paint event.
void vkProgressItem::Display() {
    if (status() != 1)
        return;
    auto ps = lockPS();
    if (!ps)
        return;
    host::SizeF S = currentSize();
    if (S.width <= S.height) {
        unlockPS(ps);
        return;
    }
    HDisplay(*ps, S);
    // The text follows the row because the blocks would otherwise cover it. Stop clears lRunning
    // before its last Display, so that one draws no message.
    if (!cMsg.empty() && lRunning) {
        auto font = host::make<host::FontObject>(ps);
        font->familyName("MS Sans Serif");
        font->nominalPointSize(10);
        font->bold(true);
        font->create();
        ps->setFont(font);
        host::TextBox box = ps->queryTextBox(cMsg);
        ps->setTextColor(nTextColor);
        ps->setTextAlignment(host::kAlignCenter, host::kVAlignHalf);
        ps->drawText(host::PointF{S.width / 2, S.height / 2}, cMsg);
        double H = box[0].y - box[1].y;
        double W = box[2].x - box[0].x;
        // Centres the measured box: a text 60 by 12 in a field 200 by 20 gives x0 = 70 and y0 = 4,
        // hence corners from (70, 4) to (130, 16).
        double y0 = std::trunc((S.height - H) / 2);
        double x0 = std::trunc((S.width - W) / 2);
        aMsgArea = Value::array({point(x0, S.height - y0), point(x0, y0), point(S.width - x0, S.height - y0),
                                 point(S.width - x0, y0), point(box[4].x, box[4].y)});
    } else {
        aMsgArea = Value::array({});
    }
    unlockPS(ps);
}

void vkProgressItem::HDisplay(host::PS& ps, host::SizeF S) {
    if (nCurrent == 0) {
        fill(ps, kWhite, {2, 2}, {S.width - 2, S.height - 4});
        return;
    }
    // Start clamps the step size; before the first run it is still 0.
    double step = std::max(1.0, nStepsize);
    // With a field 200 by 20 and the range 0 to 100, Start computes squares of 10, a count of 19
    // and a step of 5. A nCurrent of 37 then draws 7 blocks, while 100 gives 20, more than fit,
    // and wraps.
    double n;
    if (nCurrent > nMaximum + 1) {
        nCurrent = 1;
        n = 1;
    } else {
        n = std::trunc(nCurrent / step);
    }
    // The full row starts again with one block.
    if (n > nSquareCnt) {
        nCurrent = 1;
        n = 1;
    }
    // Each block is nSquare - nDist wide and the next begins nSquare further on: with 10 and 2
    // they run from 3 to 11, then 13 to 21.
    host::PointF A{nDist + 1, nDist + 2};
    host::PointF B{A.x + nSquare - nDist, S.height - 2 * nDist};
    for (int k = 0; k < n; ++k) {
        fill(ps, int(nColor.isNumber() ? nColor.number() : 2), A, B);
        fill(ps, kWhite, {B.x + 1, A.y}, {B.x + nDist - 1, B.y});
        A.x = B.x + nDist;
        B.x = A.x + nSquare - nDist;
    }
    // Whitens what lies right of the last block, which also erases the longer row of the previous
    // round after a wrap.
    fill(ps, kWhite, {A.x, 2}, {S.width - 2, S.height - 4});
}

void vkProgressItem::VDisplay(host::PS& ps, host::SizeF S) {
    // An empty range has no share to show.
    double range = nMaximum - nMinimum;
    double h = range == 0 ? 0 : std::min(S.height * nCurrent / range, S.height);
    fill(ps, kWhite, {1, 1 + h}, {S.width, S.height});
    nSquare = std::trunc(S.height / (S.width + 1));
    double offset = 2 + (S.height - nSquare * (S.width + 1)) / 2;
    host::PointF A{2, std::max(2.0, offset)};
    host::PointF B{S.width, A.y + S.width - 2};
    int color = int(nColor.isNumber() ? nColor.number() : 2);
    while (B.y < h) {
        fill(ps, color, A, B);
        A.y += S.width + 1;
        B.y += S.width + 1;
    }
    if (B.y < S.height)
        fill(ps, color, A, B);
}
