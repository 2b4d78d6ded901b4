// The rider's rounded outline; the active rider and the riders of back rows leave the page side
// open so that the active one merges with its page.

#include "library/tabs/vkTabControl.h"
#include "library/tabs/vkTabRider.h"
#include "platform/gfx/ps.h"
#include "platform/gui/window_device.h"
#include "platform/gui/window_geometry.h"

// Every line goes through the presentation space that lockPS hands out, so each path after a
// successful lock must reach unlockPS at the end.
void vkTabRider::PaintFrame() {
    if (status() != 1)
        return;
    auto ps = lockPS();
    if (!ps)
        return;
    const double w = currentSize().width, h = currentSize().height;
    // The first rider of a back row has its left edge drawn 3 pixels further in, e.g. from x = 3
    // instead of 0.
    const double x0 = nRow > 1 && nCol == 1 ? 3 : 0;
    const bool open = lActive || nRow > 1;
    auto control = std::dynamic_pointer_cast<vkTabControl>(TabControl());
    auto line = [&](int color, host::PointF from, host::PointF to) {
        ps->setLineColor(color);
        ps->drawLine(from, to);
    };
    // A rider without a control is drawn like one at position 4, with its page side at y = 0; in
    // the other branch the page side is at h - 1.
    if (!control || control->RiderPosition() == 4) {
        line(0, {x0, 0}, {x0, h - 3});
        line(0, {x0, h - 3}, {x0 + 1, h - 2});
        line(0, {x0 + 2, h - 1}, {w - 3, h - 1});
        if (lActive)
            line(15, {x0 + 2, h - 2}, {w - 3, h - 2});
        line(8, {w - 2, 0}, {w - 2, h - 3});
        line(1, {w - 1, h - 3}, {w - 2, h - 2});
        line(1, {w - 1, 0}, {w - 1, h - 3});
        if (open)
            line(15, {2, 0}, {w - 3, 0});
        else
            line(0, {0, 0}, {w - 1, 0});
    } else {
        line(0, {x0, h + 2}, {x0, 2});
        line(0, {x0, 2}, {x0 + 1, 1});
        line(0, {x0 + 2, 0}, {w - 3, 0});
        line(1, {w - 2, 1}, {w - 2, 1});
        line(8, {w - 2, 2}, {w - 2, h});
        line(8, {w - 1, h - 2}, {w - 1, h});
        line(1, {w - 1, 2}, {w - 1, h - 2});
        if (open) {
            line(15, {2, h - 1}, {w - 3, h - 1});
            line(15, {2, h - 2}, {w - 3, h - 2});
        } else {
            line(8, {0, h - 1}, {w - 1, h - 1});
            line(1, {0, h - 2}, {w - 1, h - 2});
        }
    }
    unlockPS(ps);
}

void vkTabRider::clearFaceAfterResize() {
    host::SizeF size = currentSize();
    // A hidden rider keeps its old paintedSize, so a size change made meanwhile is still noticed
    // at its first paint on screen.
    if (!isShowing() || host::sameSize(size, paintedSize))
        return;
    host::PS face(device());
    face.setAreaColor(colorBG());
    // Both corners belong to the box, hence the - 1: a rider of 80 x 24 is filled from {0, 0} to
    // {79, 23}.
    face.box({0, 0}, {size.width - 1, size.height - 1}, host::kBoxFill);
    // A paint into a picture leaves the window's own pixels as they were, so the size is not noted
    // and the window's next paint still clears.
    if (!host::PictureScope::active())
        paintedSize = size;
}
