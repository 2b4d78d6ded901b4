#pragma once
// The platform's one way of blocking a thread. Every blocking operation (AppEvent on an empty
// queue, Sleep, Signal waits, waiting for a thread to end) goes through waitUntil, which releases
// the host lock while it waits and records the thread as waiting, so that host::test::settle()
// can tell when every platform thread is blocked. State that a ready condition reads is guarded
// by stateMutex(); whoever changes such state calls notifyAll() while holding it.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/core/object.h"

namespace host::detail {

// Milliseconds on the platform clock (host::clock; the manual clock in tests).
using Millis = std::int64_t;
Millis nowMillis();
bool manualClock();

std::mutex& stateMutex();
// Wakes the waiting threads whose condition now holds, and those that watch every change (the
// thread that drives a test on a manual clock, settleThreads); a thread whose condition is still
// unmet sleeps on, so an idle program is not woken by its neighbours' comings and goings.
// REQUIRES: stateMutex() held by the caller.
void notifyAll();

// Whether a wait without a deadline on a manual clock lets time pass for the other threads when
// it waits on the thread that drives a test (waiting for a thread to end: yes; for an event: no,
// a test answers those itself).
enum class TimePasses { no, yes };

// Blocks until ready() answers true (evaluated with stateMutex() held, so it must not lock it)
// or the clock reaches the deadline. The host lock is released while waiting and taken back
// before returning, with stateMutex() not held. Answers true when ready() was true, false on
// timeout. REQUIRES: stateMutex() not held by the caller.
bool waitUntil(const std::function<bool()>& ready, std::optional<Millis> deadline,
               TimePasses time = TimePasses::yes);

// Returns once every thread started through host::Thread, other than the caller, is blocked in
// waitUntil with its condition unmet, or has ended. The host lock is released meanwhile.
void settleThreads();

// What the platform knows of a thread; guarded by stateMutex(). Threads started by host::Thread
// register before they run, so that settleThreads() waits for them from the first moment.
struct ThreadRecord {
    int id = 0;
    bool started = false;  // by host::Thread; other threads (main, test drivers) are not waited for
    bool waiting = false;
    bool watching = false;  // wants every change, not only its own condition's
    const std::function<bool()>* ready = nullptr;
    std::condition_variable wake;  // each thread sleeps on its own, so notifyAll can choose
    std::optional<Millis> deadline;
    std::weak_ptr<Object> thread;  // the host::Thread object that runs on it, if any
};

// The calling thread's record, made on first use.
ThreadRecord* currentRecord();
ThreadRecord* registerStartedThread();
// Binds a registered record to the calling thread (first thing a started thread does).
void adoptRecord(ThreadRecord* record);
// Removes the calling thread's record; its id is not reused.
void unregisterCurrentThread();
bool isStartedThread();

}  // namespace host::detail
