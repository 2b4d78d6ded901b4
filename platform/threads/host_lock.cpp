#include "platform/threads/host_lock.h"

#include <cassert>
#include <cstdint>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace host {
namespace {

// The lock is handed on in the order it was asked for. A thread that gives it up and at once wants
// it back (the GUI thread between two events, or at a yield point of a long loop) would otherwise
// take it again before a waiting thread had woken, and on a busy machine a worker (a progress
// item's) could wait for seconds.
struct LockState {
    std::mutex mutex;
    std::condition_variable freed;
    std::thread::id owner;
    int depth = 0;
    std::uint64_t nextTicket = 0;  // the ticket the next thread that asks gets
    std::uint64_t serving = 0;     // the ticket whose thread takes the lock when it is free
};

LockState& state() {
    // Never destroyed: the program holds the lock through its exit handlers, and threads it left
    // running still wait for the lock then.
    static LockState& s = *new LockState;
    return s;
}

}  // namespace

void HostLock::lock() {
    reacquire(1);
}

void HostLock::unlock() {
    LockState& s = state();
    std::lock_guard lk(s.mutex);
    assert(s.owner == std::this_thread::get_id() && s.depth > 0);
    if (--s.depth == 0) {
        s.owner = {};
        // Only the thread whose turn it is may take it; the others sleep on.
        s.freed.notify_all();
    }
}

bool HostLock::heldByCurrentThread() {
    LockState& s = state();
    std::lock_guard lk(s.mutex);
    return s.owner == std::this_thread::get_id();
}

int HostLock::releaseAll() {
    LockState& s = state();
    std::lock_guard lk(s.mutex);
    if (s.owner != std::this_thread::get_id())
        return 0;
    int depth = s.depth;
    s.depth = 0;
    s.owner = {};
    s.freed.notify_all();
    return depth;
}

void HostLock::reacquire(int depth) {
    if (depth <= 0)
        return;
    LockState& s = state();
    std::unique_lock lk(s.mutex);
    auto self = std::this_thread::get_id();
    if (s.owner == self) {
        s.depth += depth;
        return;
    }
    const std::uint64_t ticket = s.nextTicket++;
    s.freed.wait(lk, [&] { return s.depth == 0 && s.serving == ticket; });
    ++s.serving;
    s.owner = self;
    s.depth = depth;
}

int HostLock::waiting() {
    LockState& s = state();
    std::lock_guard lk(s.mutex);
    return int(s.nextTicket - s.serving);
}

}  // namespace host
