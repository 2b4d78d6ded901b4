/*
 * Computes the rectangle to be framed for the kind of control and draws two nested outlines around
 * it. Drawing goes through focusFrameArea first, so callers pass the control's plain rectangle.
 */
#include "library/dialogs/focus_frame.h"

#include "library/dialogs/window_access.h"
#include "library/dialogs/window_roles.h"
#include "platform/gfx/ps.h"

std::array<double, 4> focusFrameArea(const host::ObjectRef& oCtrl, std::array<double, 4> rect) {
    auto [x, y, w, h] = rect;
    // Keeps the 25 pixels with the highest y: {10, 20, 100, 200} becomes {10, 195, 100, 25}.
    if (isInstance<role::ComboBox>(oCtrl))
        return {x, y + h - 25, w, 25};
    if (isHostBrowse(oCtrl))
        return {x - 1, y - 1, w + 2, h + 2};
    return rect;
}

void drawFocusFrame(host::PS& ps, const host::ObjectRef& oCtrl, std::array<double, 4> rect) {
    auto [x, y, w, h] = focusFrameArea(oCtrl, rect);
    bool combo = isInstance<role::ComboBox>(oCtrl);
    for (double d : {1.0, 2.0}) {
        // The last pixel of a width w is x + w - 1. With x = 10, w = 100 and d = 1 the outline
        // runs from 9 to 110.
        double x1 = x - d, x2 = x + w - 1 + d, y1 = y - d, y2 = y + h - 1 + d;
        // A combo box has no bottom edge: the first line is a single point that sets the start.
        ps.drawLine(host::PointF{combo ? x2 : x1, y1}, host::PointF{x2, y1});
        // Without a start point a line continues from the end of the one before, so these three
        // calls must keep their order.
        ps.drawLine(std::nullopt, host::PointF{x2, y2});
        ps.drawLine(std::nullopt, host::PointF{x1, y2});
        ps.drawLine(std::nullopt, host::PointF{x1, y1});
    }
}
