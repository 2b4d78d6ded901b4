#include "platform/gui/input.h"

#include <atomic>

#include "platform/events/app_keys.h"
#include "platform/events/event_codes.h"
#include "platform/events/event_dispatch.h"
#include "platform/events/event_queue.h"
#include "platform/gui/caret_blink.h"
#include "platform/gui/focus.h"
#include "platform/gui/input_state.h"
#include "platform/gui/window.h"
#include "platform/threads/platform_wait.h"

namespace host::input {
namespace {

using MouseAction = Window::MouseAction;

struct MouseState {
    // A part that consumed a press natively (a title bar being dragged) gets the rest of the
    // gesture natively, wherever the pointer goes.
    std::weak_ptr<Window> nativeGrab;
    // The window a button went down on: it follows the gesture natively (a button un-presses when
    // the pointer leaves it) and gets the click when the button comes up over it again.
    std::weak_ptr<Window> pressed;
    // Read by the library's key-state queries from any thread.
    std::atomic<bool> shift = false;
    std::atomic<bool> ctrl = false;
};

MouseState& mouse() {
    static MouseState m;
    return m;
}

Value posValue(PointF p) {
    return Value::array({Value(p.x), Value(p.y)});
}

PointF toLocal(const std::shared_ptr<Window>& w, PointF desktop) {
    PointF o = w->positionOnDesktop();
    return {desktop.x - o.x, desktop.y - o.y};
}

PointF toDesktop(const std::shared_ptr<Window>& w, PointF p) {
    PointF o = w->positionOnDesktop();
    return {o.x + p.x, o.y + p.y};
}

std::shared_ptr<Window> frameOf(std::shared_ptr<Window> w) {
    for (; w && w->parent(); w = w->parent())
        if (w->isFrame())
            return w;
    return nullptr;
}

bool allowed(const std::shared_ptr<Window>& w) {
    return w && w->acceptsInput() && detail::modalAllows(w.get());
}

// The window a mouse action at a desktop point is for.
std::shared_ptr<Window> mouseTarget(PointF desktop) {
    if (auto c = detail::captureWindow())
        return c;
    auto desk = AppDesktop();
    auto hit = desk->childAt(desktop);
    return hit == desk ? nullptr : hit;
}

bool pressedBeforeEnable(const std::shared_ptr<Window>& w, Timestamp t) {
    std::int64_t when = t ? *t : detail::nowMillis();
    for (auto x = w; x; x = x->parent())
        if (when < detail::enabledAt(x.get()))
            return true;
    return false;
}

int downCode(Button b) {
    return b == Button::left ? event::kLeftDown : b == Button::right ? event::kRightDown : 0;
}

void pressImpl(PointF desktop, Button b, Timestamp t, bool doubleClick) {
    caret::restart();
    auto target = mouseTarget(desktop);
    if (!allowed(target) || pressedBeforeEnable(target, t))
        return;
    if (b == Button::left || b == Button::right) {
        if (target->takesFocusOnClick())
            detail::setFocusByClick(target);
        else if (auto frame = frameOf(target); frame && frame != activeFrame())
            activateFrame(frame);
    }
    PointF local = toLocal(target, desktop);
    if (target->nativeMouse(doubleClick ? MouseAction::doubleClick : MouseAction::down, int(b), local)) {
        mouse().nativeGrab = target;
        return;
    }
    mouse().pressed = target;
    if (int code = downCode(b))
        detail::postInput(code, posValue(local), Value(), target);
    if (doubleClick && b == Button::left)
        detail::postInput(event::kLeftDoubleClick, posValue(local), Value(), target);
}

// A key still queued for a window that went since goes where keys go now: typed as a box closed,
// it is the user's for the window that has the focus after the box, which the key's own window
// would drop. Any other key goes to the window it was typed for.
std::shared_ptr<EventTarget> routeKey(const std::shared_ptr<EventTarget>& typedFor) {
    auto window = std::dynamic_pointer_cast<Window>(typedFor);
    if (!window || window->status() == 1)
        return typedFor;
    if (auto grab = detail::keyGrab(); allowed(grab))
        return grab;
    auto focus = SetAppFocus();
    return allowed(focus) ? focus : nullptr;
}

}  // namespace

void key(int code) {
    static const bool routed = (detail::setKeyRoute(routeKey), true);
    (void)routed;
    caret::restart();
    // An open menu reads the keys without taking the focus: a focus change would make the entry
    // being typed in validate and reformat itself.
    if (auto grab = detail::keyGrab(); allowed(grab)) {
        detail::postInput(event::kKeyboard, Value(code), Value(), grab);
        return;
    }
    if (detail::runAppKey(code))
        return;
    auto focus = SetAppFocus();
    if (!allowed(focus))
        return;
    detail::postInput(event::kKeyboard, Value(code), Value(), focus);
}

void setModifiers(bool shift, bool ctrl) {
    mouse().shift = shift;
    mouse().ctrl = ctrl;
}

bool shiftDown() {
    return mouse().shift;
}
bool ctrlDown() {
    return mouse().ctrl;
}

void pressAt(PointF desktop, Button b, Timestamp t) {
    pressImpl(desktop, b, t, false);
}

void doubleClickAt(PointF desktop, Button b, Timestamp t) {
    pressImpl(desktop, b, t, true);
}

void releaseAt(PointF desktop, Button b, Timestamp t) {
    if (auto grab = mouse().nativeGrab.lock()) {
        mouse().nativeGrab.reset();
        grab->nativeMouse(MouseAction::up, int(b), toLocal(grab, desktop));
        return;
    }
    auto pressed = mouse().pressed.lock();
    mouse().pressed.reset();
    if (pressed)
        pressed->nativeMouse(MouseAction::up, int(b), toLocal(pressed, desktop));
    auto over = mouseTarget(desktop);
    // A press on a text part that slipped off it before the release still ends there: the focus the
    // press gave it leaves the cursor to the release.
    auto target = b == Button::left && pressed && pressed->keepsTheRelease() && allowed(pressed) ? pressed : over;
    if (!allowed(target) || pressedBeforeEnable(target, t))
        return;
    Value pos = posValue(toLocal(target, desktop));
    if (b == Button::left) {
        detail::postInput(event::kLeftUp, pos, Value(), target);
        if (over == pressed)
            detail::postInput(event::kLeftClick, Value(), Value(), target);
    } else if (b == Button::right) {
        detail::postInput(event::kRightUp, pos, Value(), target);
    }
}

void moveAt(PointF desktop) {
    if (auto grab = mouse().nativeGrab.lock()) {
        grab->nativeMouse(MouseAction::move, 0, toLocal(grab, desktop));
        return;
    }
    if (auto pressed = mouse().pressed.lock())
        pressed->nativeMouse(MouseAction::move, 0, toLocal(pressed, desktop));
    auto target = mouseTarget(desktop);
    if (!allowed(target))
        return;
    detail::postInput(event::kMotion, posValue(toLocal(target, desktop)), Value(), target);
}

void wheelAt(PointF desktop, int notches) {
    if (notches == 0 || !mouse().nativeGrab.expired())
        return;
    auto target = mouseTarget(desktop);
    if (!allowed(target))
        return;
    // The part under the pointer scrolls, or the nearest one around it that can (the wheel over
    // a list's scroll bar scrolls the list); nothing beyond the frame.
    for (auto w = target; w; w = w->parent()) {
        if (w->nativeWheel(notches, toLocal(w, desktop)) || w->isFrame())
            return;
    }
}

void pointerLeft() {
    if (!mouse().nativeGrab.expired() || !mouse().pressed.expired())
        return;
    detail::postInput(event::kMotion, posValue({-1, -1}), Value(), AppDesktop());
}

void press(const std::shared_ptr<Window>& w, PointF p, Button b, Timestamp t) {
    pressAt(toDesktop(w, p), b, t);
}

void release(const std::shared_ptr<Window>& w, PointF p, Button b, Timestamp t) {
    releaseAt(toDesktop(w, p), b, t);
}

void wheel(const std::shared_ptr<Window>& w, PointF p, int notches) {
    wheelAt(toDesktop(w, p), notches);
}

void move(const std::shared_ptr<Window>& w, PointF p) {
    moveAt(toDesktop(w, p));
}

void click(const std::shared_ptr<Window>& w, PointF p, Button b, Timestamp t) {
    PointF d = toDesktop(w, p);
    pressAt(d, b, t);
    releaseAt(d, b, t);
}

void doubleClick(const std::shared_ptr<Window>& w, PointF p) {
    PointF d = toDesktop(w, p);
    pressAt(d, Button::left);
    releaseAt(d, Button::left);
    doubleClickAt(d, Button::left);
    releaseAt(d, Button::left);
}

void drag(const std::shared_ptr<Window>& w, PointF from, PointF to, Button b) {
    PointF d0 = toDesktop(w, from);
    PointF d1 = toDesktop(w, to);
    pressAt(d0, b);
    constexpr int kSteps = 4;
    for (int i = 1; i <= kSteps; ++i)
        moveAt({d0.x + (d1.x - d0.x) * i / kSteps, d0.y + (d1.y - d0.y) * i / kSteps});
    releaseAt(d1, b);
}

void close(const std::shared_ptr<Window>& frame) {
    if (!allowed(frame))
        return;
    detail::postInput(event::kClose, Value(), Value(), frame);
}

void resize(const std::shared_ptr<Window>& frame, SizeF size) {
    if (!allowed(frame))
        return;
    frame->setSize(size);
}

}  // namespace host::input
