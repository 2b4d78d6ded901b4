// The data view's focus frame, centring and growing to its controls.

#include "library/controls/vkComboBox.h"
#include "library/data/vkSdiView.h"
#include "library/dialogs/window_access.h"
#include "platform/gfx/ps.h"

void vkSdiView::PaintFocusFrame(const host::ObjectRef& oCtrl, const host::Value& nColor) {
    host::Window* control = asWindow(oCtrl);
    if (!control || !nColor.isNumber())
        return;
    host::PointF p = control->currentPos();
    host::SizeF s = control->currentSize();
    double x = p.x, y = p.y, w = s.width, h = s.height;
    bool combo = isInstance<vkComboBox>(oCtrl);
    if (combo) {
        // Only the entry field at the top of a combo box is framed.
        y = y + h - 25;
        h = 25;
    } else if (isHostBrowse(oCtrl)) {
        x -= 1;
        y -= 1;
        w += 2;
        h += 2;
    }
    std::shared_ptr<host::PS> ps = lockPS();
    if (!ps)
        return;
    ps->setLineColor(int(nColor.number()));
    for (double d : {1.0, 2.0}) {
        double x1 = x - d, x2 = x + w - 1 + d, y1 = y - d, y2 = y + h - 1 + d;
        // A combo box has no bottom edge: the first line is a single point that sets the start.
        ps->drawLine(host::PointF{combo ? x2 : x1, y1}, host::PointF{x2, y1});
        ps->drawLine(std::nullopt, host::PointF{x2, y2});
        ps->drawLine(std::nullopt, host::PointF{x1, y2});
        ps->drawLine(std::nullopt, host::PointF{x1, y1});
    }
    unlockPS(ps);
}

bool vkSdiView::Center(const host::Value& lCenterArg) {
    bool previous = lCenter;
    if (lCenterArg.isLogical())
        lCenter = lCenterArg.logical();
    return previous;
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
