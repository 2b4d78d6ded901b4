/*
 * Supplies the time to the platform through one replaceable clock held for the whole process. The
 * free functions in the clock namespace fetch the installed clock and ask it, so installing
 * another one changes their answers from the next call on. The system clock reads the machine,
 * while the manual one keeps its own wall and elapsed time under a mutex and tells its listeners
 * after each move. The installed pointer has a separate mutex, which is released before the clock
 * itself is read.
 */
#include "platform/core/clock.h"

#include <atomic>
#include <ctime>

#include "platform/core/dates.h"

namespace host {

namespace {

using std::chrono::microseconds;

constexpr microseconds kDay = std::chrono::hours(24);

std::mutex gClockMutex;
// Never destroyed: a thread the program leaves running to its end (one that posts an event, whose
// waiters' wake reads the clock) still reads it while the process returns from main.
std::shared_ptr<Clock>& installedClock() {
    static auto& clock = *new std::shared_ptr<Clock>;
    return clock;
}
// Mirrors the kind of clock installed so that systemInUse() needs no lock. It starts true because
// current() falls back to a SystemClock.
std::atomic<bool> gSystemInUse{true};

// Normalises a wall time whose time of day ran past midnight.
WallTime normalised(WallTime t) {
    // Whole days move from the time into the date: 25:30 becomes 01:30 on the next date.
    auto days = t.timeOfDay / kDay;
    t.timeOfDay -= days * kDay;
    if (days)
        t.date = addDays(t.date, int(days));
    return t;
}

}  // namespace

WallTime SystemClock::wall() const {
    auto now = std::chrono::system_clock::now();
    std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    // to_time_t may round; take the fraction from the remainder against the truncated second.
    auto whole = std::chrono::system_clock::from_time_t(seconds);
    // If the conversion rounded up, step back one second so that the fraction now - whole cannot
    // be negative.
    if (whole > now) {
        --seconds;
        whole = std::chrono::system_clock::from_time_t(seconds);
    }
    std::tm local{};
    // The _r form fills the caller's own struct, so threads reading the clock together do not
    // share a buffer.
    localtime_r(&seconds, &local);
    WallTime t;
    t.date = makeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    // A leap second is reported as 60; capping it at 59 keeps 23:59:60 from spilling past
    // midnight.
    t.timeOfDay = std::chrono::hours(local.tm_hour) + std::chrono::minutes(local.tm_min) +
                  std::chrono::seconds(std::min(local.tm_sec, 59)) +
                  std::chrono::duration_cast<microseconds>(now - whole);
    return t;
}

Clock::Duration SystemClock::elapsed() const {
    return std::chrono::duration_cast<Duration>(std::chrono::steady_clock::now().time_since_epoch());
}

ManualClock::ManualClock(WallTime start) : wall_(normalised(start)) {}

WallTime ManualClock::wall() const {
    std::lock_guard lock(mutex_);
    return wall_;
}

Clock::Duration ManualClock::elapsed() const {
    std::lock_guard lock(mutex_);
    return elapsed_;
}

// The time and the generation change under one lock, so a reader cannot see the new count with the
// old time. The inner scope ends before notify(), which locks the same non-recursive mutex.
void ManualClock::set(WallTime time) {
    {
        std::lock_guard lock(mutex_);
        wall_ = normalised(time);
        ++generation_;
    }
    notify();
}

void ManualClock::advance(Duration d) {
    // A negative step counts as zero, yet it still bumps the generation and calls the listeners.
    if (d < Duration::zero())
        d = Duration::zero();
    {
        std::lock_guard lock(mutex_);
        wall_.timeOfDay += d;
        // Carries the date over midnight: 23:59:50 plus 20 seconds becomes 00:00:10 on the next
        // date.
        wall_ = normalised(wall_);
        elapsed_ += d;
        ++generation_;
    }
    notify();
}

uint64_t ManualClock::generation() const {
    std::lock_guard lock(mutex_);
    return generation_;
}

int ManualClock::addListener(Listener listener) {
    std::lock_guard lock(mutex_);
    // Tokens count up from 1 and are not reused after a removal, so an old token cannot remove a
    // newer listener.
    int token = nextToken_++;
    listeners_.emplace_back(token, std::move(listener));
    return token;
}

void ManualClock::removeListener(int token) {
    std::lock_guard lock(mutex_);
    std::erase_if(listeners_, [token](const auto& entry) { return entry.first == token; });
}

void ManualClock::notify() {
    // Listeners take their own locks; calling them under ours could deadlock with a waiter that
    // reads the clock while holding its lock.
    std::vector<std::pair<int, Listener>> listeners;
    {
        std::lock_guard lock(mutex_);
        listeners = listeners_;
    }
    for (auto& [token, listener] : listeners)
        listener();
}

namespace clock {

// The default clock is created under the lock, so threads that arrive first together get the same
// one.
std::shared_ptr<Clock> current() {
    std::lock_guard lock(gClockMutex);
    std::shared_ptr<Clock>& clock = installedClock();
    if (!clock)
        clock = std::make_shared<SystemClock>();
    return clock;
}

void install(std::shared_ptr<Clock> clock) {
    std::lock_guard lock(gClockMutex);
    installedClock() = clock ? std::move(clock) : std::make_shared<SystemClock>();
    // Set while the mutex is still held, so concurrent installs cannot leave the flag describing a
    // clock that was already replaced.
    gSystemInUse = dynamic_cast<SystemClock*>(installedClock().get()) != nullptr;
}

bool systemInUse() {
    return gSystemInUse;
}

std::shared_ptr<ManualClock> manual() {
    return std::dynamic_pointer_cast<ManualClock>(current());
}

std::shared_ptr<ManualClock> installManual(Date date, int hour, int minute, int second) {
    WallTime start{date,
                   std::chrono::hours(hour) + std::chrono::minutes(minute) + std::chrono::seconds(second)};
    auto clock = std::make_shared<ManualClock>(start);
    install(clock);
    return clock;
}

// Each call is a fresh reading. Code that needs a matching date and time should call this once,
// since today() followed by seconds() can straddle midnight.
WallTime now() {
    return current()->wall();
}

Date today() {
    return now().date;
}

Clock::Duration elapsed() {
    return current()->elapsed();
}

double seconds() {
    // Integer division cuts to hundredths: 12:34:56.789 is 45296789000 microseconds, giving
    // 4529678 and then 45296.78.
    auto hundredths = now().timeOfDay.count() / 10000;
    return double(hundredths) / 100.0;
}

std::string timeOfDay() {
    long long s = std::chrono::duration_cast<std::chrono::seconds>(now().timeOfDay).count();
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%02lld:%02lld:%02lld", s / 3600 % 24, s / 60 % 60, s % 60);
    return buffer;
}

}  // namespace clock
}  // namespace host
