/*
 * Strips a dialog down to its border and fits it around the parent's drawing area. Create and the
 * application window's resize both take the geometry from around, so the margin stays the same.
 */
#include "library/application/vkAppFrame.h"

#include "library/dialogs/window_access.h"

namespace {

constexpr int kFrameBorder = 11;
constexpr double kMargin = 2;

}  // namespace

vkAppFrame::vkAppFrame() {
    border(kFrameBorder);
    hideButton(false);
    maxButton(false);
    minButton(false);
    sysMenu(false);
    titleBar(false);
}

const host::Class& VKAPPFRAME() {
    static const host::Class kClass("vkAppFrame", {&VKBASEDIALOG()});
    return kClass;
}

const host::Class& vkAppFrame::classObject() const {
    return VKAPPFRAME();
}

void vkAppFrame::Create(const host::Value& oParent, const host::Value&, const host::Value&,
                        const host::Value& aSize) {
    if (oParent.isObject()) {
        host::ObjectRef area = drawingAreaOf(oParent.object());
        // The position is read from the area even when a size is given, so the area must be placed
        // first.
        host::Value size = aSize.isArray() ? aSize : windowSize(area);
        Place at = around(toPoint(windowPos(area)), toSize(size));
        vkBaseDialog::Create(oParent, {}, host::Value::array({at.pos.x, at.pos.y}),
                             host::Value::array({at.size.width, at.size.height}));
    } else {
        vkBaseDialog::Create();
    }
    // The frame covers the whole area, so in front it would hide it.
    toBack();
    disable();
}

vkAppFrame::Place vkAppFrame::around(host::PointF areaPos, host::SizeF areaSize) {
    // An area at {10, 20} of 300 x 200 gives {8, 18} and 304 x 204.
    return {{areaPos.x - kMargin, areaPos.y - kMargin},
            {areaSize.width + 2 * kMargin, areaSize.height + 2 * kMargin}};
}
