/*
 * Pumps application events for one window while a setter passed in holds the modal state, which
 * the destructor returns to modeless.
 */
#include "library/dialogs/modal_loop.h"

#include "platform/gui/dialog.h"
#include "platform/gui/window.h"

ModalLoop::ModalLoop(std::function<void(int)> setState, int state) : setState_(std::move(setState)) {
    setState_(state);
}

ModalLoop::~ModalLoop() {
    setState_(host::kModeless);
}

void ModalLoop::run(const host::Window& window, const std::function<bool()>& done,
                    const std::function<void(const host::Event&)>& afterEvent) {
    // Both conditions are tested before each fetch, so a finished loop takes no further event.
    while (!done() && window.status() == 1) {
        host::Event event = host::AppEvent();
        if (event.target)
            event.target->handleEvent(event.code, event.mp1, event.mp2);
        if (afterEvent)
            afterEvent(event);
    }
}
