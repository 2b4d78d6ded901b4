#include "platform/threads/host_lock.h"

#include <cassert>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace host {
namespace {

struct LockState {
    std::mutex mutex;
    std::condition_variable freed;
    std::thread::id owner;
    int depth = 0;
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
        s.freed.notify_one();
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
    s.freed.notify_one();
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
    s.freed.wait(lk, [&] { return s.depth == 0; });
    s.owner = self;
    s.depth = depth;
}

}  // namespace host
