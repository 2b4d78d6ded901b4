// The focus frame a dialog paints around its controls, and moving a dialog by dragging it.

#include "library/application/app_functions.h"
#include "library/base/native_functions.h"
#include "library/controls/vkComboBox.h"
#include "library/dialogs/edit_protocol.h"
#include "library/dialogs/vkDialog.h"
#include "library/dialogs/window_access.h"
#include "platform/gfx/ps.h"

host::ObjectRef vkDialog::GetCurrentCtrl() {
    return vkAccelerator::GetCurrentCtrl();
}

void vkDialog::PaintFocusFrame(const host::ObjectRef& oCtrl, const host::Value& nColor) {
    auto* control = asWindow(oCtrl);
    auto* area = asWindow(oClientArea);
    if (!control || !area || !nColor.isNumber())
        return;
    host::PointF p = control->currentPos();
    host::SizeF s = control->currentSize();
    double x = p.x, y = p.y, w = s.width, h = s.height;
    if (auto* outer = dynamic_cast<const OuterRectangle*>(oCtrl.get())) {
        std::array<double, 4> r = outer->outerRectangle();
        x = r[0], y = r[1], w = r[2], h = r[3];
    }
    bool combo = isInstance<vkComboBox>(oCtrl);
    if (combo) {
        y = y + h - 25;
        h = 25;
    } else if (isHostBrowse(oCtrl)) {
        x -= 1;
        y -= 1;
        w += 2;
        h += 2;
    }
    std::shared_ptr<host::PS> ps = area->lockPS();
    if (!ps)
        return;
    ps->setLineColor(int(nColor.number()));
    for (double d : {1.0, 2.0}) {
        double x1 = x - d, x2 = x + w - 1 + d, y1 = y - d, y2 = y + h - 1 + d;
        // A combo box has no bottom edge: the first line only sets the start point.
        ps->drawLine(host::PointF{combo ? x2 : x1, y1}, host::PointF{x2, y1});
        ps->drawLine(std::nullopt, host::PointF{x2, y2});
        ps->drawLine(std::nullopt, host::PointF{x1, y2});
        ps->drawLine(std::nullopt, host::PointF{x1, y1});
    }
    area->unlockPS(ps);
}

void vkDialog::HandleMove(const host::Value& aPos, int nMode) {
    host::PointF mouse = toPoint(aPos);
    if (nMode == 1 && _GETSHIFTSTATE() == 1 && !lMove) {
        aMPos = aPos.deepCopy();
        oMoveFrame = showMoveFrame(*this);
        lMove = true;
        drawingArea()->captureMouse(true);
        return;
    }
    if (!lMove)
        return;
    host::PointF start = toPoint(aMPos);
    host::PointF place{currentPos().x + mouse.x - start.x, currentPos().y + mouse.y - start.y};
    if (nMode == 2) {
        setWindowPos(oMoveFrame, host::Value::array({place.x, place.y}));
    } else if (nMode == 0) {
        drawingArea()->captureMouse(false);
        if (auto* frame = asWindow(oMoveFrame))
            frame->destroy();
        oMoveFrame.reset();
        lMove = false;
        setPos(place);
    }
}
