/*
 * Serves as the surface that holds a dialog's controls and turns mouse events on it into actions
 * on the dialog. The event handler finds the dialog through the parent link that Create resolves,
 * so it acts only while the window exists. A drag runs over several events: button down stores the
 * start and shows a frame, motion moves the frame, and button up moves the dialog.
 */
#include "library/dialogs/vkClientArea.h"

#include "library/base/native_functions.h"
#include "library/dialogs/app_functions.h"
#include "library/dialogs/window_access.h"
#include "platform/events/event_codes.h"

vkClientArea::vkClientArea(const host::Value& oParent, const host::Value& oOwner, const host::Value& aPos,
                           const host::Value& aSize, const host::Value& aPP, const host::Value& lVisible)
    : vkParent(oParent, oOwner) {
    initWindow(*this, oParent, oOwner, aPos, aSize, aPP, lVisible);
}

const host::Class& VKCLIENTAREA() {
    static const host::Class kClass("vkClientArea", {&hostStaticClass(), &VKPARENT()});
    return kClass;
}

const host::Class& vkClientArea::classObject() const {
    return VKCLIENTAREA();
}

void vkClientArea::Create(const host::Value& oParent, const host::Value& oOwner, const host::Value& aPos,
                          const host::Value& aSize, const host::Value& aPP, const host::Value& lVisible) {
    // A second call on a created area leaves window and parent link as they are.
    if (status() == 1)
        return;
    createWindow(*this, oParent, oOwner, aPos, aSize, aPP, lVisible);
    ParentCreate(oParent, oOwner);
}

void vkClientArea::sizeChanged(host::SizeF oldSize) {
    keepChildrenAtTop(oldSize);
    host::Static::sizeChanged(oldSize);
}

void vkClientArea::Destroy() {
    destroy();
    ParentDestroy();
}

void vkClientArea::handleEvent(int nEvent, const host::Value& mp1, const host::Value& mp2) {
    if (status() != 1)
        return;
    host::ObjectRef dialog = GetParent();
    auto* d = asWindow(dialog);
    switch (nEvent) {
        case host::event::kLeftClick:
            VKSETFOCUS(dialog);
            break;
        case host::event::kLeftDown:
            if (d && _GETSHIFTSTATE() == 1 && dialog != GETAPP() && !lMove) {
                aMPos = mp1.deepCopy();
                oMoveFrame = showMoveFrame(*d);
                lMove = true;
                // With the mouse captured, motion and the release still arrive here when the
                // pointer leaves the area.
                captureMouse(true);
            }
            break;
        case host::event::kMotion:
        case host::event::kLeftUp:
            if (lMove && d) {
                host::PointF mouse = toPoint(mp1), start = toPoint(aMPos);
                // Adds the distance the mouse has moved to the dialog's position: dialog at 100,
                // 200, start 30, 40 and mouse 50, 35 give 120, 195. The dialog stands still until
                // the release, so the start point stays valid.
                host::PointF place{d->currentPos().x + mouse.x - start.x,
                                   d->currentPos().y + mouse.y - start.y};
                if (nEvent == host::event::kMotion) {
                    setWindowPos(oMoveFrame, host::Value::array({place.x, place.y}));
                } else {
                    // Capture, frame and flag are cleared before the dialog moves, so events
                    // caused by the move find no drag running.
                    captureMouse(false);
                    if (auto* frame = asWindow(oMoveFrame))
                        frame->destroy();
                    oMoveFrame.reset();
                    lMove = false;
                    d->setPos(place);
                }
            }
            break;
        default:
            break;
    }
    host::Static::handleEvent(nEvent, mp1, mp2);
}
