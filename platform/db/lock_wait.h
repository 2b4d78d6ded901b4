#pragma once
// The one timed wait for a lock that another holder has: a wait in the kernel, so that waiters are
// served the moment the holder lets go (polling would starve behind a busy writer), ended by a timer
// at its limit, so that a holder that never lets go (a hung station, another program holding the
// whole range) makes it an answer instead of a hang.

#include <chrono>
#include <functional>

namespace host::db {

// Calls `blockingLock` (a lock call that waits: fcntl with F_OFD_SETLKW, flock with LOCK_EX; 0 or
// -1 with errno) until it takes the lock or `limit` has passed. Only the calling thread is
// interrupted, by a timer's signal whose handler does nothing; other signals that interrupt the wait
// before the limit resume it. With `retryEvery`, the call is also interrupted and made again at that
// interval (for a wait that loses nothing by being made again, such as an open held back by a lease:
// signals a runtime holds back while a call blocks then get their turn). Answers 0 when the lock is
// taken, EWOULDBLOCK when the wait reached the limit, else the errno of the failed call (or of the
// timer that could not be made).
int waitForLock(const std::function<int()>& blockingLock, std::chrono::nanoseconds limit,
                std::chrono::nanoseconds retryEvery = {});

}  // namespace host::db
