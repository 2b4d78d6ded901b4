#include "platform/gui/focus.h"

#include "platform/events/event_codes.h"
#include "platform/events/event_queue.h"
#include "platform/gui/desktop.h"
#include "platform/gui/input_state.h"
#include "platform/gui/window.h"

namespace host {
namespace {

struct FocusState {
    std::weak_ptr<Window> focus;
    std::weak_ptr<Window> frame;
    std::weak_ptr<Window> appWindow;
};

FocusState& state() {
    static FocusState s;
    return s;
}

// The frame a window belongs to: itself when it is one, else its nearest frame ancestor.
std::shared_ptr<Window> frameOf(const std::shared_ptr<Window>& w) {
    for (auto x = w; x && x->parent(); x = x->parent())
        if (x->isFrame())
            return x;
    return nullptr;
}

void switchFrame(const std::shared_ptr<Window>& frame) {
    auto old = state().frame.lock();
    if (old == frame)
        return;
    state().frame = frame;
    if (old && old->status() == 1)
        PostAppEvent(event::kDisplayFocusLost, Value(), Value(), old);
    if (frame) {
        // The frame and every frame around it come to the front of their siblings.
        for (auto x = frame; x && x->parent(); x = x->parent())
            if (x->isFrame() && x->parent()->topChild() != x)
                x->toFront();
        PostAppEvent(event::kDisplayFocusGained, Value(), Value(), frame);
    }
}

}  // namespace

std::shared_ptr<Window> SetAppFocus() {
    return state().focus.lock();
}

std::shared_ptr<Window> SetAppFocus(const std::shared_ptr<Window>& w) {
    auto old = state().focus.lock();
    if (!w || w->status() != 1 || w == old)
        return old;
    state().focus = w;
    switchFrame(frameOf(w));
    if (old && old->status() == 1)
        PostAppEvent(event::kFocusLost, Value(), Value(), old);
    PostAppEvent(event::kFocusGained, Value(), Value(), w);
    return old;
}

std::shared_ptr<Window> activeFrame() {
    return state().frame.lock();
}

void activateFrame(const std::shared_ptr<Window>& frame) {
    if (!frame || frame->status() != 1)
        return;
    auto focus = state().focus.lock();
    if (focus && (focus == frame || frame->isAncestorOf(focus.get()))) {
        switchFrame(frame);
        return;
    }
    SetAppFocus(frame);
}

std::shared_ptr<Window> SetAppWindow() {
    auto w = state().appWindow.lock();
    return w ? w : AppDesktop();
}

std::shared_ptr<Window> SetAppWindow(const std::shared_ptr<Window>& w) {
    auto old = SetAppWindow();
    state().appWindow = w;
    return old;
}

std::shared_ptr<Window> AppDesktop() {
    return Desktop::instance();
}

namespace detail {

void forgetWindow(const Window* w) {
    auto& s = state();
    auto inside = [&](const std::weak_ptr<Window>& x) {
        auto p = x.lock();
        return p && (p.get() == w || w->isAncestorOf(p.get()));
    };
    if (inside(s.focus))
        s.focus.reset();
    if (inside(s.frame))
        s.frame.reset();
    forgetInputState(w);
}

}  // namespace detail
}  // namespace host
