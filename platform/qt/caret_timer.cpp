#include "platform/qt/caret_timer.h"

#include <chrono>

#include "platform/gui/caret_blink.h"
#include "platform/threads/host_lock.h"

namespace host::qt {

CaretTimer::CaretTimer() {
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
        HostLockGuard hold;
        due_.reset();
        caret::advance(clock::elapsed());
        // The change repaints through the queue, and the sync before the next wait arms the timer
        // again; a change that repaints nothing still needs the next one armed.
        arm();
    });
}

void CaretTimer::arm() {
    auto next = caret::nextChange();
    if (next == due_ && (timer_.isActive() || !next))
        return;
    due_ = next;
    if (!next) {
        timer_.stop();
        return;
    }
    auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(*next - clock::elapsed());
    timer_.start(std::max<long long>(0, wait.count()));
}

}  // namespace host::qt
