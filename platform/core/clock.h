#pragma once
// The platform clock: the one source of the time of day, today's date and the passing of time for
// every pause and timeout of the platform. Tests install a ManualClock and move it by hand, so
// nothing in a test waits for real time.
//
// Two readings:
//   - wall(): the local date and time of day, for today's date, the clock display and time stamps;
//   - elapsed(): a monotonic count since an arbitrary origin, for pauses and timeouts. It never
//     goes back, also when the wall time is set back.
// A ManualClock moves both together: advance(d) adds d to each; set(t) moves the wall time only.
//
// Contract for code that waits on the clock (Sleep, signal timeouts, interval threads):
//   - with the system clock, wait on real time as usual (condition variables with wait_for);
//   - with a manual clock (clock::manual() is not null), compute the deadline as
//     elapsed() + duration and wait until elapsed() reaches it. Every set() and advance() first
//     bumps generation() and then calls each listener, outside the clock's own lock and on the
//     thread that moved the clock; a waiter re-checks its deadline when called (typically: lock
//     its own mutex and notify its condition variable). A listener must not add or remove
//     listeners. A waiter that compares generation() before and after its check cannot miss a move.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/core/date.h"

namespace host {

// A local date and time of day.
struct WallTime {
    Date date;
    // Since midnight, in microseconds.
    std::chrono::microseconds timeOfDay{0};
};

class Clock {
public:
    using Duration = std::chrono::microseconds;

    virtual ~Clock() = default;
    virtual WallTime wall() const = 0;
    virtual Duration elapsed() const = 0;
};

// The real clock: local time of the machine, steady time for elapsed().
class SystemClock : public Clock {
public:
    WallTime wall() const override;
    Duration elapsed() const override;
};

// A clock that moves only when told. Starts at the given wall time with elapsed() 0.
class ManualClock : public Clock {
public:
    using Listener = std::function<void()>;

    explicit ManualClock(WallTime start);

    WallTime wall() const override;
    Duration elapsed() const override;

    // Sets the wall time; elapsed() stays.
    void set(WallTime time);
    // Moves the wall time (across midnight into the next days) and elapsed() forward by d >= 0.
    void advance(Duration d);

    // Counts every set() and advance().
    uint64_t generation() const;

    // Called after every move; answers a token for removeListener. A move running on another
    // thread while removeListener returns may still call the listener once, so what it captures
    // must outlive that (a process-wide waiter list, for instance).
    int addListener(Listener listener);
    void removeListener(int token);

private:
    void notify();

    mutable std::mutex mutex_;
    WallTime wall_;
    Duration elapsed_{0};
    uint64_t generation_ = 0;
    int nextToken_ = 1;
    std::vector<std::pair<int, Listener>> listeners_;
};

namespace clock {

// The clock in use; the system clock unless a test installed another. The returned pointer keeps
// the clock alive while the caller uses it, also across a concurrent install().
std::shared_ptr<Clock> current();

// Installs a clock for the whole process; nullptr puts the system clock back.
void install(std::shared_ptr<Clock> clock);

// The installed clock when it is a ManualClock, else nullptr.
std::shared_ptr<ManualClock> manual();

// Whether the system clock is in use (no test installed another): one load, no lock, for a caller
// that keeps the date it read from the system clock for a moment.
bool systemInUse();

// Installs a new ManualClock at the given date and time of day and answers it; for tests.
std::shared_ptr<ManualClock> installManual(Date date, int hour = 0, int minute = 0, int second = 0);

WallTime now();
Date today();
Clock::Duration elapsed();

// Seconds since midnight with hundredths (the fraction cut, not rounded): 45296.78.
double seconds();

// Time of day "hh:mm:ss", 24 hours.
std::string timeOfDay();

}  // namespace clock
}  // namespace host
