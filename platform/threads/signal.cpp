/*
 * Blocks threads on a generation counter that each signal raises, so one signal releases all the
 * threads waiting at that moment.
 */
#include "platform/threads/signal.h"

#include "platform/threads/platform_wait.h"

namespace host {

const Class& Signal::classObject() const {
    static const Class c("Signal", {&objectClass()});
    return c;
}

bool Signal::wait(std::optional<double> hundredths) {
    std::uint64_t seen;
    {
        std::lock_guard lk(detail::stateMutex());
        seen = generation_;
    }
    std::optional<detail::Millis> deadline;
    if (hundredths && *hundredths > 0)
        deadline = detail::nowMillis() + static_cast<detail::Millis>(*hundredths * 10);
    // Comparing with the count read above means a signal that lands before this call blocks still
    // ends the wait: seen 4, now 5.
    return detail::waitUntil([&] { return generation_ != seen; }, deadline);
}

void Signal::signal() {
    std::lock_guard lk(detail::stateMutex());
    ++generation_;
    detail::notifyAll();
}

}  // namespace host
