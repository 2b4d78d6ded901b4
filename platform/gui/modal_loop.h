#pragma once
// The loop a modal window runs until it is answered: the message box, the printer setup and, in the
// library, the dialog's modal run, the confirmation box and the about box.

#include <functional>

#include "platform/events/event_queue.h"

namespace host {

class Window;

// Holds a window in a modal state for the time of its loop. `setState` is the window's own setter
// (a dialog restyles itself when it turns application-modal); the guard gives `state` at once and
// the modeless state when it ends, on every way out, an error thrown by a handler included, so the
// rest of the application never stays locked out. GUI thread only.
class ModalLoop {
public:
    ModalLoop(std::function<void(int)> setState, int state);
    ~ModalLoop();
    ModalLoop(const ModalLoop&) = delete;
    ModalLoop& operator=(const ModalLoop&) = delete;

    // Fetches and dispatches events until `done()` answers true or `window` is no longer created
    // (destroyed from outside, which sets no flag). `afterEvent` sees each event once its target
    // had it. Keys typed after the input whose handling posted the activation of one of the
    // window's buttons, or its close, wait behind that event: when it ends the loop they go to the
    // window below, unless the window drops them as it ends. A close the input layer queued (the
    // title bar's close button) moves no key: those ahead of it were typed before it.
    void run(const Window& window, const std::function<bool()>& done,
             const std::function<void(const Event&)>& afterEvent = {});

private:
    std::function<void(int)> setState_;
};

}  // namespace host
