#pragma once
// Drives the caret's blink from Qt's loop: one single-shot timer, armed at every sync of the
// display for the blink's next change, and idle while the caret rests. GUI thread only.

#include <QTimer>
#include <optional>

#include "platform/core/clock.h"

namespace host::qt {

class CaretTimer {
public:
    CaretTimer();
    // Arms the timer for the blink's next change, or stops it. REQUIRES: the host lock.
    void arm();

private:
    QTimer timer_;
    std::optional<Clock::Duration> due_;
};

}  // namespace host::qt
