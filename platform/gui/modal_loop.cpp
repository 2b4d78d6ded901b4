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

// A button of the window activated or the window closed by what the program did with an input
// event (the Return on a button, Esc, a hot key): what ends a modal loop when it comes, posted
// behind the keys typed after that input. A close the input layer queued itself (a click on the
// title bar's close button) stands in the queue in the order of the user's input: keys ahead of it
// were typed before it, at the window.
bool endsTheLoop(const Event& e, const Window& window) {
    if ((e.code != event::kActivate && e.code != event::kClose) || e.fromInput)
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
