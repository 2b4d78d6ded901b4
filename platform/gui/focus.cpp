/*
 * Keeps the one record of the input focus, the active frame and the application window, and queues
 * the events that tell windows of a change. SetAppFocus stores the accepted window, has
 * switchFrame bring the frame and title bars in line, then posts the focus events; activateFrame,
 * setFocusByClick and activateNextFrame work through these two. The state changes before its
 * events are posted, so a handler that asks gets the new answer.
 */
#include "platform/gui/focus.h"

#include <algorithm>
#include <vector>

#include "platform/events/event_codes.h"
#include "platform/events/event_queue.h"
#include "platform/gui/desktop.h"
#include "platform/gui/dialog.h"
#include "platform/gui/input_state.h"
#include "platform/gui/window.h"

namespace host {
namespace {

// Weak pointers, so the record keeps no window alive and one that has gone reads as null.
struct FocusState {
    std::weak_ptr<Window> focus;
    std::weak_ptr<Window> frame;
    std::weak_ptr<Window> appWindow;
    bool byClick = false;
};

FocusState& state() {
    static FocusState s;
    return s;
}

// The frame a window belongs to: itself when it is one, else its nearest frame ancestor.
std::shared_ptr<Window> frameOf(const std::shared_ptr<Window>& w) {
    // The loop ends before the root, which has no parent, so the desktop never counts as a frame.
    for (auto x = w; x && x->parent(); x = x->parent())
        if (x->isFrame())
            return x;
    return nullptr;
}

// The frames whose title bars show the display focus: the active frame and the frames around it.
std::vector<std::shared_ptr<Window>> litFrames(const std::shared_ptr<Window>& active) {
    std::vector<std::shared_ptr<Window>> lit;
    for (auto x = active; x && x->parent(); x = x->parent())
        if (x->isFrame())
            lit.push_back(x);
    return lit;
}

// Repaints the frames whose title bar changes colour; the rest keep what they show.
void repaintTitles(const std::shared_ptr<Window>& old, const std::shared_ptr<Window>& now) {
    // Going from child dialog A to B of one main window gives {A, main} and {B, main}: only A and
    // B are repainted.
    auto before = litFrames(old), after = litFrames(now);
    auto has = [](const std::vector<std::shared_ptr<Window>>& list, const std::shared_ptr<Window>& w) {
        return std::find(list.begin(), list.end(), w) != list.end();
    };
    for (auto& w : before)
        if (!has(after, w) && w->status() == 1)
            w->invalidateRect();
    for (auto& w : after)
        if (!has(before, w))
            w->invalidateRect();
}

// The frame may be null, when the focus goes to a window outside every frame: the old frame loses
// the display focus and none gains it.
void switchFrame(const std::shared_ptr<Window>& frame) {
    auto old = state().frame.lock();
    if (old == frame)
        return;
    state().frame = frame;
    repaintTitles(old, frame);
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
    state().byClick = false;
    switchFrame(frameOf(w));
    if (old && old->status() == 1)
        PostAppEvent(event::kFocusLost, Value(), Value(), old);
    PostAppEvent(event::kFocusGained, Value(), Value(), w);
    return old;
}

bool focusChosenByClick() {
    return state().byClick && state().focus.lock();
}

std::shared_ptr<Window> activeFrame() {
    return state().frame.lock();
}

void activateFrame(const std::shared_ptr<Window>& frame) {
    if (!frame || frame->status() != 1)
        return;
    auto focus = state().focus.lock();
    // With the focus already inside, only the frame switches and the control keeps the focus;
    // SetAppFocus would move it to the frame itself.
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

void setFocusByClick(const std::shared_ptr<Window>& w) {
    SetAppFocus(w);
    // Set after the call, which clears byClick on a change, and only if w was accepted. A click
    // into the window that already has the focus counts too.
    if (w && SetAppFocus() == w)
        state().byClick = true;
}

void activateNextFrame(const std::shared_ptr<Window>& parent, const Window* leaving) {
    if (!parent || parent->status() != 1)
        return;
    auto z = parent->zOrder();
    for (auto it = z.rbegin(); it != z.rend(); ++it) {
        auto& c = *it;
        auto d = std::dynamic_pointer_cast<Dialog>(c);
        if (c.get() == leaving || !c->isFrame() || c->status() != 1 || !c->isVisible() || !c->isEnabled() ||
            (d && d->getFrameState() == kFrameMinimized))
            continue;
        activateFrame(c);
        return;
    }
    // For a drawing area this is the dialog around it; directly under the desktop there is none,
    // and nothing is activated.
    if (auto around = frameOf(parent))
        activateFrame(around);
}

// The window object still exists here, so the weak pointers would not expire by themselves.
// Destroying a control clears the focus alone; its dialog stays the active frame.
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
