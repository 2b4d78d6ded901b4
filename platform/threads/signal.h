#pragma once

#include <cstdint>
#include <optional>

#include "platform/core/object.h"

namespace host {

// A signal between threads: wait() blocks until another thread calls signal(). A signal that
// finds no waiter is lost; it is not kept for a later wait().
class Signal : public Object {
public:
    const Class& classObject() const override;

    // Waits at most the given hundredths (none, 0 or less: without limit), with the host lock
    // released. Answers true when signalled, false on timeout.
    bool wait(std::optional<double> hundredths = std::nullopt);
    // Wakes every thread waiting at this moment.
    void signal();

private:
    std::uint64_t generation_ = 0;  // guarded by detail::stateMutex()
};

}  // namespace host
