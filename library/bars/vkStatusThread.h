#pragma once
// The status bar's thread: puts the bar's standing text back once the timed message's time is up.

#include <memory>

#include "platform/threads/signal.h"
#include "platform/threads/thread.h"

class vkStatusBar;

// Holds the bar weakly. The bar tells it the time a restore is due (or none); the thread waits for
// that time and restores only when the message it waited for is still the bar's latest, so an
// older timed message never cuts a newer message short. Stop wakes and ends it.
class vkStatusThread : public host::Thread {
public:
    explicit vkStatusThread(const std::shared_ptr<vkStatusBar>& bar);
    const host::Class& classObject() const override;
    void execute() override;
    // Wakes the thread so it looks at the bar's due time again.
    void Wake() { signal_->signal(); }
    // Ends the thread and waits for it.
    void Stop();

    bool lTerminated = true;

private:
    std::weak_ptr<vkStatusBar> oSBar;
    std::shared_ptr<host::Signal> signal_ = host::make<host::Signal>();
    bool stop_ = false;
};
