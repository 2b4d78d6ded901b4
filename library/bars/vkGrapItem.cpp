/*
 * Draws a small square of diagonal lines and keeps it near the right edge of its parent. Create
 * and setGrapPos compute the same position from parentWidth, so the grip stays put when the parent
 * is first laid out. Paint works from the start coordinates that Create leaves in aXYPos.
 */
#include "library/bars/vkGrapItem.h"

#include "platform/gfx/ps.h"

const host::Class& VKGRAPITEM() {
    static const host::Class c("vkGrapItem", {&VKSTATIC(), &VKTOOLTIP()});
    return c;
}

const host::Class& vkGrapItem::classObject() const {
    return VKGRAPITEM();
}

vkGrapItem::vkGrapItem(const host::Value& oParent) : vkStatic(oParent) {}

double vkGrapItem::parentWidth() const {
    auto parent = std::dynamic_pointer_cast<host::Window>(GetParent());
    // The host's parent window stands in when GetParent gives no window; with neither, the width
    // is 0.
    if (!parent)
        parent = this->parent();
    return parent ? parent->currentSize().width : 0;
}

void vkGrapItem::Create(const host::Value& oParent, const host::Value&, const host::Value&,
                        const host::Value&, const host::Value&, const host::Value&) {
    if (status() == 1)
        return;
    clipSiblings(false);
    if (oParent.isObject())
        vkParent::oParent = oParent.object();
    nXSize = 17;
    // The grip is created where every later layout puts it: created 8 pixels further right, it
    // jumped on the first resize.
    nXDiff = 19;
    vkStatic::Create(oParent, host::Value(), host::Value::array({parentWidth() - nXDiff, 1}),
                     host::Value::array({nXSize, nXSize}), host::Value::array({host::Value::array({4, 15})}));
    aXYPos[0] = 3;
    aXYPos[1] = nXSize - 3;
}

void vkGrapItem::setGrapPos() {
    // In a parent 400 wide the grip starts at x 381 and ends at 398.
    setPos({parentWidth() - nXDiff, 1});
}

void vkGrapItem::Paint() {
    auto ps = lockPS();
    if (!ps)
        return;
    double x = aXYPos[0], y = aXYPos[1], n = nXSize;
    ps->setAreaColor(15);
    ps->box({0, 0}, {n, n}, host::kBoxFill);
    // The start moves right as much as the end moves up, so x + y stays 17 and every line runs at
    // 45 degrees. The groups start at x 3, 7 and 11.
    for (int group = 0; group < 3; ++group) {
        const int colours[3] = {0, 8, 8};
        const double steps[3] = {1, 1, 2};
        for (int i = 0; i < 3; ++i) {
            ps->setLineColor(colours[i]);
            ps->drawLine(host::PointF{x, 0}, {n, y});
            x += steps[i];
            y -= steps[i];
        }
    }
    unlockPS(ps);
}
