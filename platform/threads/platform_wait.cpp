#include "platform/threads/platform_wait.h"

#include <chrono>
#include <condition_variable>
#include <list>

#include "platform/core/clock.h"
#include "platform/threads/host_lock.h"

namespace host::detail {
namespace {

struct Registry {
    std::mutex mutex;
    std::list<ThreadRecord> records;
    int nextId = 1;
};

Registry& registry() {
    // Never destroyed: threads the program leaves running to the end (a clock item's timer, a dispatch
    // thread nobody stopped) still wait on it while the process runs its exit handlers.
    static Registry& r = *new Registry;
    return r;
}

thread_local ThreadRecord* tlsRecord = nullptr;

ThreadRecord* addRecordLocked(bool started) {
    Registry& r = registry();
    ThreadRecord& rec = r.records.emplace_back();
    rec.id = r.nextId++;
    rec.started = started;
    return &rec;
}

bool deadlinePassed(const std::optional<Millis>& deadline) {
    return deadline && nowMillis() >= *deadline;
}

// A started thread is settled when it waits for something that has not happened yet.
bool blockedLocked(const ThreadRecord& rec) {
    return rec.waiting && !(*rec.ready)() && !deadlinePassed(rec.deadline);
}

// Time moved or a deadline may have passed: every waiting thread looks again.
void notifyEveryoneLocked() {
    for (ThreadRecord& rec : registry().records)
        rec.wake.notify_all();
}

// Waits on a manual clock sleep on the condition variable; the clock wakes them when it moves.
// The listener is attached to whichever manual clock is installed when a thread first waits on it.
void attachClockListener() {
    static std::mutex attachMutex;
    static std::weak_ptr<ManualClock> attached;
    auto manual = clock::manual();
    if (!manual)
        return;
    std::lock_guard lk(attachMutex);
    if (attached.lock() == manual)
        return;
    manual->addListener([] {
        std::lock_guard state(registry().mutex);
        notifyEveryoneLocked();
    });
    attached = manual;
}

}  // namespace

Millis nowMillis() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(clock::elapsed()).count();
}

bool manualClock() {
    if (!clock::manual())
        return false;
    attachClockListener();
    return true;
}

std::mutex& stateMutex() {
    return registry().mutex;
}

void notifyAll() {
    // On a manual clock a test's driver reasons about every thread at once; keep it simple there.
    if (clock::manual()) {
        notifyEveryoneLocked();
        return;
    }
    for (ThreadRecord& rec : registry().records)
        if (rec.watching || (rec.waiting && rec.ready && (*rec.ready)()))
            rec.wake.notify_all();
}

ThreadRecord* currentRecord() {
    if (!tlsRecord) {
        std::lock_guard lk(stateMutex());
        tlsRecord = addRecordLocked(false);
    }
    return tlsRecord;
}

ThreadRecord* registerStartedThread() {
    std::lock_guard lk(stateMutex());
    ThreadRecord* rec = addRecordLocked(true);
    notifyAll();
    return rec;
}

void adoptRecord(ThreadRecord* record) {
    tlsRecord = record;
}

void unregisterCurrentThread() {
    if (!tlsRecord)
        return;
    std::lock_guard lk(stateMutex());
    Registry& r = registry();
    r.records.remove_if([](const ThreadRecord& rec) { return &rec == tlsRecord; });
    tlsRecord = nullptr;
    notifyAll();
}

bool isStartedThread() {
    return currentRecord()->started;
}

static bool othersBlockedLocked(const ThreadRecord* self) {
    for (const ThreadRecord& rec : registry().records)
        if (&rec != self && rec.started && !blockedLocked(rec))
            return false;
    return true;
}

bool waitUntil(const std::function<bool()>& ready, std::optional<Millis> deadline, TimePasses time) {
    ThreadRecord* rec = currentRecord();
    int depth = HostLock::releaseAll();
    bool result;
    {
        std::unique_lock lk(stateMutex());
        rec->waiting = true;
        rec->ready = &ready;
        rec->deadline = deadline;
        notifyAll();
        for (;;) {
            if (ready()) {
                result = true;
                break;
            }
            bool manual = manualClock();
            // On a manual clock the thread that drives a test cannot wait for time to pass: once
            // every started thread is blocked, the clock jumps to the next deadline (the earliest
            // of its own and those of the blocked threads), and a timed-out wait returns only
            // after the threads that woke are blocked again.
            bool driver = manual && !rec->started && (deadline || time == TimePasses::yes);
            rec->watching = driver;
            if (deadlinePassed(deadline)) {
                if (!driver || othersBlockedLocked(rec)) {
                    result = false;
                    break;
                }
                rec->wake.wait(lk);
                continue;
            }
            if (driver && othersBlockedLocked(rec)) {
                std::optional<Millis> next = deadline;
                for (const ThreadRecord& other : registry().records)
                    if (&other != rec && other.started && other.deadline &&
                        (!next || *other.deadline < *next))
                        next = other.deadline;
                if (next) {
                    auto clock = clock::manual();
                    Millis left = *next - nowMillis();
                    lk.unlock();
                    if (clock)
                        clock->advance(std::chrono::milliseconds(left));
                    lk.lock();
                    continue;
                }
            }
            if (!deadline || manual) {
                // A manual clock notifies when it moves (attachClockListener).
                rec->wake.wait(lk);
            } else {
                auto left = std::chrono::milliseconds(*deadline - nowMillis());
                rec->wake.wait_for(lk, left);
            }
        }
        rec->watching = false;
        rec->waiting = false;
        rec->ready = nullptr;
        rec->deadline.reset();
        notifyAll();
    }
    HostLock::reacquire(depth);
    return result;
}

void settleThreads() {
    ThreadRecord* self = currentRecord();
    int depth = HostLock::releaseAll();
    {
        std::unique_lock lk(stateMutex());
        self->watching = true;
        while (!othersBlockedLocked(self)) {
            if (manualClock())
                self->wake.wait(lk);
            else
                self->wake.wait_for(lk, std::chrono::milliseconds(5));
        }
        self->watching = false;
    }
    HostLock::reacquire(depth);
}

}  // namespace host::detail
