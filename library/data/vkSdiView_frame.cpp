// The data view's focus frame, centring and growing to its controls.

#include "library/data/vkSdiView.h"
#include "library/dialogs/focus_frame.h"
#include "library/dialogs/window_access.h"
#include "platform/core/swap_setting.h"
#include "platform/gfx/ps.h"

void vkSdiView::PaintFocusFrame(const host::ObjectRef& oCtrl, const host::Value& nColor) {
    host::Window* control = asWindow(oCtrl);
    if (!control || !nColor.isNumber())
        return;
    host::PointF p = control->currentPos();
    host::SizeF s = control->currentSize();
    std::shared_ptr<host::PS> ps = lockPS();
    if (!ps)
        return;
    ps->setLineColor(int(nColor.number()));
    drawFocusFrame(*ps, oCtrl, {p.x, p.y, s.width, s.height});
    unlockPS(ps);
}

bool vkSdiView::Center(const host::Value& lCenterArg) {
    return host::swapSetting(lCenter, lCenterArg.isLogical(), lCenterArg.logical());
}

vkSdiView& vkSdiView::CenterView() {
    if (status() != 1)
        return *this;
    host::SizeF parent = toSize(windowSize(hostParent(shared_from_this())));
    host::PointF pos = currentPos();
    host::SizeF size = currentSize();
    // An axis on which the view is larger than its parent keeps its coordinate.
    if (parent.width >= size.width)
        pos.x = double(int((parent.width - size.width) / 2));
    if (parent.height >= size.height)
        pos.y = double(int((parent.height - size.height) / 2));
    setPos(pos);
    invalidateRect();
    return *this;
}

vkSdiView& vkSdiView::CheckSize() {
    host::Value extent = GetMaxPos();
    double right = (*extent.array())[0].number(), top = (*extent.array())[1].number();
    host::SizeF size = currentSize();
    host::SizeF grown = size;
    // The view only grows: a control ending exactly on its edge fits.
    if (right > size.width)
        grown.width = right + 4;
    if (top > size.height)
        grown.height = top + 4;
    if (grown.width != size.width || grown.height != size.height) {
        setSize(grown);
        invalidateRect();
    }
    return *this;
}
