// The focus frame a dialog paints around its controls, and moving a dialog by dragging it.

#include "library/base/native_functions.h"
#include "library/dialogs/app_functions.h"
#include "library/dialogs/edit_protocol.h"
#include "library/dialogs/focus_frame.h"
#include "library/dialogs/vkDialog.h"
#include "library/dialogs/window_access.h"
#include "platform/gfx/ps.h"

// Draws the focus frame of a control into the client area and lets the user drag the dialog by its
// drawing area. A drag lives in lMove, aMPos and oMoveFrame: HandleMove starts it in mode 1, moves
// only the frame in mode 2, and places the dialog and clears the state in mode 0.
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
    std::array<double, 4> rect{p.x, p.y, s.width, s.height};
    if (auto* outer = dynamic_cast<const OuterRectangle*>(oCtrl.get()))
        rect = outer->outerRectangle();
    std::shared_ptr<host::PS> ps = area->lockPS();
    if (!ps)
        return;
    ps->setLineColor(int(nColor.number()));
    drawFocusFrame(*ps, oCtrl, rect);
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
    // The dialog stays put during the drag, so each offset counts from the grab point and none add
    // up: a dialog at (100, 50) grabbed at (20, 10) with the mouse now at (35, 4) goes to (115,
    // 44).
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
