#include "platform/gui/modal_loop.h"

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

void ModalLoop::run(const Window& window, const std::function<bool()>& done,
                    const std::function<void(const Event&)>& afterEvent) {
    while (!done() && window.status() == 1) {
        Event event = AppEvent();
        DispatchAppEvent(event);
        if (afterEvent)
            afterEvent(event);
    }
}

}  // namespace host
