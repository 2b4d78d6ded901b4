#pragma once
// The one process-wide recursive host lock. A thread holds it while it runs platform, library or
// program code; every blocking wait of the platform (AppEvent on an empty queue, Sleep, Signal
// waits, waiting for a thread to end) releases it completely while it waits and takes it back
// with the same depth. Threads therefore interleave only at those waits, and the window model,
// the library's objects and the program's state need no locks of their own.

namespace host {

class HostLock {
public:
    // Blocks until the calling thread holds the lock; recursive.
    static void lock();
    // REQUIRES: the calling thread holds the lock.
    static void unlock();
    static bool heldByCurrentThread();

    // Gives the lock up completely and answers the depth that was held (0 when not held).
    static int releaseAll();
    // Takes the lock again with the depth releaseAll answered; does nothing for depth 0. Threads
    // that wait for the lock take it in the order they asked for it.
    static void reacquire(int depth);

    // The number of threads waiting for the lock; for tests.
    static int waiting();
};

// Holds the host lock for a scope.
class HostLockGuard {
public:
    HostLockGuard() { HostLock::lock(); }
    ~HostLockGuard() { HostLock::unlock(); }
    HostLockGuard(const HostLockGuard&) = delete;
    HostLockGuard& operator=(const HostLockGuard&) = delete;
};

// Releases the host lock for a scope (a wait outside the platform's own waits, such as Qt's event
// loop), then takes it back with the same depth.
class HostLockRelease {
public:
    HostLockRelease() : depth_(HostLock::releaseAll()) {}
    ~HostLockRelease() { HostLock::reacquire(depth_); }
    HostLockRelease(const HostLockRelease&) = delete;
    HostLockRelease& operator=(const HostLockRelease&) = delete;

private:
    int depth_;
};

}  // namespace host
