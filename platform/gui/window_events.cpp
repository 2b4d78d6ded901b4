// The host's default handling of the events a window receives.

#include "platform/events/event_codes.h"
#include "platform/events/event_queue.h"
#include "platform/gfx/ps.h"
#include "platform/gui/window.h"

namespace host {

void Window::handleEvent(int code, const Value& mp1, const Value& mp2) {
    // Events stay deliverable to a window that is gone; it simply does nothing with them.
    if (!created_)
        return;
    auto keep = selfWindow();  // a handler may destroy the window and drop the last reference
    switch (code) {
        case event::kKeyboard:
            Keyboard(int(mp1.number()));
            break;
        case event::kLeftDown:
            LbDown(mp1);
            break;
        case event::kLeftUp:
            LbUp(mp1);
            break;
        case event::kRightDown:
            RbDown(mp1);
            break;
        case event::kMotion:
            Motion(mp1);
            break;
        case event::kPaint:
            if (isShowing()) {
                // A fresh space for the part's own look keeps the attributes the library set on the
                // locked one.
                PS look(device());
                drawLook(look);
                Paint();
            }
            break;
        case event::kResize:
            Resize(mp1, mp2);
            break;
        case event::kActivate:
            evalSlot(Slot::activate);
            break;
        case event::kFocusGained:
            evalSlot(Slot::focusGained);
            break;
        case event::kFocusLost:
            evalSlot(Slot::focusLost);
            break;
        case event::kItemSelected:
            evalSlot(Slot::itemSelected, mp1, mp2);
            break;
        case event::kItemMarked:
            evalSlot(Slot::itemMarked, mp1, mp2);
            break;
        case event::kSelection:
            evalSlot(Slot::selected, mp1, mp2);
            break;
        default:
            break;
    }
}

void Window::Keyboard(int key) {
    if (Block b = slot(Slot::keyboard)) {
        b(Value(key), Value(), Value(selfWindow()));
        return;
    }
    if (useKey(key))
        return;
    if (isFrame())
        return;
    auto p = parent();
    if (p && p->parent())
        p->handleEvent(event::kKeyboard, Value(key), Value());
}

bool Window::useKey(int) {
    return false;
}

void Window::LbDown(const Value& pos) {
    evalSlot(Slot::lbDown, pos);
}
void Window::LbUp(const Value& pos) {
    evalSlot(Slot::lbUp, pos);
}
void Window::RbDown(const Value& pos) {
    evalSlot(Slot::rbDown, pos);
}
void Window::Motion(const Value& pos) {
    evalSlot(Slot::motion, pos);
}
void Window::Paint() {
    evalSlot(Slot::paint);
}
void Window::Resize(const Value&, const Value&) {}

void Window::drawLook(PS& ps) {
    if (colorBG_ == kColorNone)
        return;
    ps.setAreaColor(colorBG_);
    Size s = ps.size();
    ps.box({0, 0}, {double(s.width - 1), double(s.height - 1)}, kBoxFill);
}

}  // namespace host
