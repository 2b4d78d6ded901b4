/*
 * Waits on the signal for the time left until the bar's due time, then reads that time anew, so a
 * wake-up and a timeout take the same path.
 */
#include "library/bars/vkStatusThread.h"

#include "library/bars/vkStatusBar.h"
#include "platform/core/clock.h"

vkStatusThread::vkStatusThread(const std::shared_ptr<vkStatusBar>& bar) : oSBar(bar) {}

const host::Class& vkStatusThread::classObject() const {
    static const host::Class c("vkStatusThread", {&Thread::classObject()});
    return c;
}

void vkStatusThread::execute() {
    lTerminated = false;
    while (!stop_) {
        auto bar = oSBar.lock();
        if (!bar || !bar->RestoreDue())
            break;
        double left = (*bar->RestoreDue() - host::clock::elapsed()).count() / 10000.0;
        if (left <= 0) {
            bar->RestoreStandingText();
            break;
        }
        bar.reset();  // the bar may go while the thread waits
        signal_->wait(left);
    }
    lTerminated = true;
}

void vkStatusThread::Stop() {
    // Set before the signal so the woken loop sees it; nothing resets it, so a stopped thread
    // object does not loop again.
    stop_ = true;
    signal_->signal();
    synchronize();
}
