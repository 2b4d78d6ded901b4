/*
 * Keeps one process-wide record of which window receives input. Setters write the record and
 * queries read it back, holding windows weakly, so a destroyed window drops out of the answers by
 * itself. Enable times are keyed by raw address instead, which is why forgetInputState() has to
 * run before a window's memory can be reused.
 */
#include "platform/gui/input_state.h"

#include <algorithm>
#include <map>
#include <vector>

#include "platform/gui/window.h"
#include "platform/threads/platform_wait.h"

namespace host::detail {
namespace {

struct InputState {
    std::weak_ptr<Window> capture;
    std::weak_ptr<Window> keyGrab;
    std::vector<std::weak_ptr<Window>> modal;
    std::map<const Window*, std::int64_t> enabledAt;
};

InputState& state() {
    static InputState s;
    return s;
}

}  // namespace

void setCapture(const std::shared_ptr<Window>& w, const Window* requester) {
    auto& s = state();
    if (w)
        s.capture = w;
    else if (s.capture.lock().get() == requester)
        s.capture.reset();
}

std::shared_ptr<Window> captureWindow() {
    return state().capture.lock();
}

void setKeyGrab(const std::shared_ptr<Window>& w) {
    state().keyGrab = w;
}

std::shared_ptr<Window> keyGrab() {
    auto w = state().keyGrab.lock();
    // A grab by a window that is not created stays stored but counts as none.
    return w && w->status() == 1 ? w : nullptr;
}

void setModal(const std::shared_ptr<Window>& w, bool modal) {
    auto& m = state().modal;
    // Removing w first keeps it listed once and moves it to the end when it becomes modal again.
    std::erase_if(m, [&](auto& x) { return x.expired() || x.lock() == w; });
    if (modal)
        m.push_back(w);
}

bool isModal(const Window* w) {
    for (auto& x : state().modal)
        if (x.lock().get() == w)
            return true;
    return false;
}

std::shared_ptr<Window> modalWindow() {
    // Newest first, passing over windows not created, so an older modal window takes over again.
    auto& m = state().modal;
    for (auto it = m.rbegin(); it != m.rend(); ++it)
        if (auto w = it->lock(); w && w->status() == 1)
            return w;
    return nullptr;
}

bool modalAllows(const Window* w) {
    auto modal = modalWindow();
    return !modal || modal.get() == w || modal->isAncestorOf(w);
}

void noteEnabled(const Window* w) {
    state().enabledAt[w] = nowMillis();
}

std::int64_t enabledAt(const Window* w) {
    auto& e = state().enabledAt;
    auto it = e.find(w);
    // No timestamp lies before INT64_MIN, so a window never noted drops no press.
    return it == e.end() ? INT64_MIN : it->second;
}

void forgetInputState(const Window* w) {
    auto& s = state();
    if (s.capture.lock().get() == w)
        s.capture.reset();
    if (s.keyGrab.lock().get() == w)
        s.keyGrab.reset();
    std::erase_if(s.modal, [&](auto& x) { return x.expired() || x.lock().get() == w; });
    s.enabledAt.erase(w);
}

}  // namespace host::detail
