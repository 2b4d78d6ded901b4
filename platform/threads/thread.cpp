/*
 * Runs a body on its own thread, once or at an interval, and keeps the object alive until the body
 * is done. Starting claims the object under the state mutex, registers a record and hands the new
 * thread a shared reference; the loop then runs the body under the host lock and pauses in
 * waitUntil between runs. Quit requests, interval changes and the end of the thread are state
 * under that mutex, each announced with notifyAll so that waits on them wake.
 */
#include "platform/threads/thread.h"

#include <exception>
#include <iostream>

#include "platform/threads/host_lock.h"
#include "platform/threads/platform_wait.h"

namespace host {

Thread::~Thread() {
    if (!thread_.joinable())
        return;
    // A thread cannot join itself, and destroying a std::thread that is still joinable terminates
    // the program, hence the detach.
    if (thread_.get_id() == std::this_thread::get_id())
        thread_.detach();
    else
        thread_.join();
}

const Class& Thread::classObject() const {
    static const Class c("Thread", {&objectClass()});
    return c;
}

bool Thread::start() {
    return launch(Block(), {});
}

bool Thread::start(Block fn, Args args) {
    return launch(std::move(fn), std::move(args));
}

bool Thread::launch(Block fn, Args args) {
    {
        std::lock_guard lk(detail::stateMutex());
        if (active_)
            return false;
        // Claimed in the same locked step as the test, so of two callers starting at once one gets
        // false. Clearing quit_ keeps an earlier quit() from ending the new repetition after its
        // first run.
        active_ = true;
        quit_ = false;
    }
    // A thread that ended is past its last use of the host lock; joining it is quick.
    if (thread_.joinable())
        thread_.join();
    fn_ = std::move(fn);
    args_ = std::move(args);
    startCount_ = 0;
    detail::ThreadRecord* record = detail::registerStartedThread();
    threadId_ = record->id;
    {
        std::lock_guard lk(detail::stateMutex());
        record->thread = weak_from_this();
    }
    auto keep = std::static_pointer_cast<Thread>(shared_from_this());
    thread_ = std::thread([record, keep]() mutable {
        detail::adoptRecord(record);
        Thread* self = keep.get();
        // self is taken before the move, which leaves run() holding the thread's only reference.
        // The object may be gone once run() returns, so nothing after it may use self.
        self->run(std::move(keep));
        detail::unregisterCurrentThread();
    });
    return true;
}

void Thread::run(std::shared_ptr<Thread> keep) {
    HostLockGuard hold;
    detail::Millis next = detail::nowMillis();
    for (;;) {
        ++startCount_;
        try {
            if (fn_)
                fn_.call(args_);
            else
                execute();
        } catch (const std::exception& e) {
            std::cerr << "thread " << threadId_ << " ended by an error: " << e.what() << '\n';
            break;
        } catch (...) {
            std::cerr << "thread " << threadId_ << " ended by an error\n";
            break;
        }
        std::optional<double> every;
        {
            std::lock_guard lk(detail::stateMutex());
            if (quit_ || !interval_)
                break;
            every = interval_;
        }
        // Counted from the previous due time, not from the end of the run, so run time does not
        // add up: with interval 50 and a run of 120 ms the pause is 380 ms. After an overlong run
        // the deadline has already passed and the next run follows without a pause.
        next += static_cast<detail::Millis>(*every * 10);
        // A change of the interval or a quit request ends the pause early.
        detail::waitUntil([this, every] { return quit_ || interval_ != every; }, next);
        std::lock_guard lk(detail::stateMutex());
        if (quit_ || !interval_)
            break;
        // A changed interval starts the next run now and counts the following one from here.
        if (interval_ != every)
            next = detail::nowMillis();
    }
    {
        std::lock_guard lk(detail::stateMutex());
        active_ = false;
        detail::notifyAll();
    }
    // The last reference may be this one; drop it while the host lock is still held so that the
    // object's destructor runs under it like all other platform code.
    keep.reset();
}

std::optional<double> Thread::interval() const {
    std::lock_guard lk(detail::stateMutex());
    return interval_;
}

std::optional<double> Thread::setInterval(std::optional<double> hundredths) {
    std::lock_guard lk(detail::stateMutex());
    auto old = interval_;
    interval_ = hundredths;
    detail::notifyAll();
    return old;
}

bool Thread::active() const {
    std::lock_guard lk(detail::stateMutex());
    return active_;
}

bool Thread::synchronize(double hundredths) {
    if (thread_.joinable() && thread_.get_id() == std::this_thread::get_id())
        return false;
    std::optional<detail::Millis> deadline;
    if (hundredths > 0)
        deadline = detail::nowMillis() + static_cast<detail::Millis>(hundredths * 10);
    bool ended = detail::waitUntil([this] { return !active_; }, deadline);
    // active_ turns false shortly before the thread itself finishes; the join waits out that rest.
    if (ended && thread_.joinable())
        thread_.join();
    return ended;
}

void Thread::quit() {
    std::lock_guard lk(detail::stateMutex());
    quit_ = true;
    detail::notifyAll();
}

std::shared_ptr<Thread> currentThread() {
    detail::ThreadRecord* record = detail::currentRecord();
    {
        std::lock_guard lk(detail::stateMutex());
        if (auto t = std::dynamic_pointer_cast<Thread>(record->thread.lock()))
            return t;
    }
    // Threads the platform did not start keep their object for as long as they run.
    thread_local std::shared_ptr<Thread> own;
    if (!own) {
        own = make<Thread>();
        own->threadId_ = record->id;
        std::lock_guard lk(detail::stateMutex());
        // Active without ever being launched, so start() on this object answers false. The record
        // holds a weak reference; own is what keeps the object alive.
        own->active_ = true;
        record->thread = own;
    }
    return own;
}

int currentThreadId() {
    return detail::currentRecord()->id;
}

}  // namespace host
