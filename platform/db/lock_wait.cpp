#include "platform/db/lock_wait.h"

#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace host::db {

namespace {

// The signal that ends a lock wait at its limit: delivered to the waiting thread alone, by a timer,
// with a handler that does nothing but interrupt the wait (no SA_RESTART). The engine's leases take
// SIGRTMIN + 5.
int lockAlarmSignal() {
    static const int signal = [] {
        int s = SIGRTMIN + 4;
        struct sigaction action {};
        action.sa_handler = [](int) {};
        sigemptyset(&action.sa_mask);
        ::sigaction(s, &action, nullptr);
        return s;
    }();
    return signal;
}

timespec asTimespec(std::chrono::nanoseconds span) {
    timespec t{};
    t.tv_sec = span.count() / 1'000'000'000;
    t.tv_nsec = std::max<long>(span.count() % 1'000'000'000, t.tv_sec == 0 ? 1 : 0);
    return t;
}

}  // namespace

int waitForLock(const std::function<int()>& blockingLock, std::chrono::nanoseconds limit,
                std::chrono::nanoseconds retryEvery) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    struct sigevent event {};
    event.sigev_notify = SIGEV_THREAD_ID;
    event.sigev_signo = lockAlarmSignal();
    event._sigev_un._tid = ::gettid();
    timer_t timer;
    if (::timer_create(CLOCK_MONOTONIC, &event, &timer) != 0)
        return errno;
    struct itimerspec when {};
    bool retrying = retryEvery.count() > 0;
    when.it_value = asTimespec(retrying ? std::min(retryEvery, limit) : limit);
    // Again and again after the first: an expiry just before the wait began is followed by another.
    when.it_interval = asTimespec(retrying ? retryEvery : std::chrono::milliseconds(10));
    ::timer_settime(timer, 0, &when, nullptr);
    int reason = 0;
    while (blockingLock() != 0) {
        reason = errno;
        if (reason != EINTR)
            break;
        if (std::chrono::steady_clock::now() >= deadline) {
            reason = EWOULDBLOCK;
            break;
        }
        reason = 0;
    }
    ::timer_delete(timer);
    return reason;
}

}  // namespace host::db
