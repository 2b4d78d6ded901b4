#include "platform/gui/modal_loop.h"

#include "platform/events/event_codes.h"
#include "platform/events/event_dispatch.h"
#include "platform/gui/dialog.h"
#include "platform/gui/window.h"

namespace host {

ModalLoop::ModalLoop(std::function<void(int)> setState, int state) : setState_(std::move(setState)) {
    setState_(state);
}

ModalLoop::~ModalLoop() {
    setState_(kModeless);
}

namespace {

// A button of the window activated or the window closed: what ends a modal loop when it comes.
bool endsTheLoop(const Event& e, const Window& window) {
    if (e.code != event::kActivate && e.code != event::kClose)
        return false;
    auto* target = dynamic_cast<const Window*>(e.target.get());
    return target && (target == &window || window.isAncestorOf(target));
}

}  // namespace

void ModalLoop::run(const Window& window, const std::function<bool()>& done,
                    const std::function<void(const Event&)>& afterEvent) {
    while (!done() && window.status() == 1) {
        // The Return pressed on a button posts its activation behind the keys the program took in
        // with it: typed after the Return, they are the window's below once the loop has ended, not
        // this window's buttons'.
        detail::moveKeysBehind([&window](const Event& e) { return endsTheLoop(e, window); });
        Event event = AppEvent();
        DispatchAppEvent(event);
        if (afterEvent)
            afterEvent(event);
    }
}

}  // namespace host
