#pragma once
// Threads of the runtime. Every started thread runs its body holding the host lock, so it
// interleaves with the GUI thread only at platform waits (Sleep, Signal::wait, AppEvent,
// synchronize, the pause between interval runs).

#include <optional>
#include <thread>

#include "platform/core/object.h"
#include "platform/core/value.h"

namespace host {

class Thread : public Object {
public:
    Thread() = default;
    // Joins the thread when it still runs; on the thread itself (the last reference dropped by
    // its own body) the thread is detached instead.
    ~Thread() override;
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    const Class& classObject() const override;

    // Runs execute() in a new thread. Answers false and does nothing while the thread runs; a
    // thread that has ended may be started again.
    // REQUIRES: the object is held by a std::shared_ptr (it keeps itself alive while it runs).
    bool start();
    // The same, running fn with the given arguments (the runtime passes at most six).
    bool start(Block fn, Args args = {});

    // The overridable run; the base does nothing.
    virtual void execute() {}

    // Hundredths between the starts of two runs; nothing (the default) runs once. The body runs
    // at start and again each time the interval has passed; 0 repeats at once. Setting nothing
    // ends the repetition after the current run. Answers the interval held before the call.
    std::optional<double> interval() const;
    std::optional<double> setInterval(std::optional<double> hundredths);

    // Runs started since the last start().
    int startCount() const { return startCount_; }
    bool active() const;
    // Waits for the end at most the given hundredths, 0 without limit, with the host lock
    // released; answers true when the thread has ended (also when it never ran). Called on the
    // thread itself it answers false at once.
    bool synchronize(double hundredths = 0);
    // Ends the thread after the current run; meant for the thread itself, harmless from others.
    void quit();

    // The platform's number for the thread while it runs (and after it ended); 0 before start.
    int threadId() const { return threadId_; }

private:
    friend std::shared_ptr<Thread> currentThread();
    void run(std::shared_ptr<Thread> keep);
    bool launch(Block fn, Args args);

    std::thread thread_;
    Block fn_;
    Args args_;
    int startCount_ = 0;
    int threadId_ = 0;
    // Guarded by detail::stateMutex(): read by waits of other threads.
    bool active_ = false;
    bool quit_ = false;
    std::optional<double> interval_;
};

// The object of the calling thread: the host::Thread that runs it, or for any other thread
// (the GUI thread) an object made for it on first call that is never started.
std::shared_ptr<Thread> currentThread();
// The platform's number of the calling thread; the first thread that asks gets 1.
int currentThreadId();

}  // namespace host
