#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/clock.h"
#include "platform/core/dates.h"
#include "platform/events/event_queue.h"
#include "platform/threads/host_lock.h"
#include "platform/threads/settle.h"
#include "platform/threads/signal.h"
#include "platform/threads/sleep.h"
#include "platform/threads/thread.h"

namespace host {
namespace {

// Every test runs as the GUI thread would: holding the host lock, on a manual clock.
class ThreadsTest : public ::testing::Test {
protected:
    void SetUp() override {
        clock_ = clock::installManual(makeDate(2024, 3, 1), 8);
        HostLock::lock();
    }
    void TearDown() override {
        test::settle();
        HostLock::unlock();
        clock::install(nullptr);
    }
    double elapsedHundredths() const { return clock::elapsed().count() / 10000.0; }

    std::shared_ptr<ManualClock> clock_;
};

class CountingThread : public Thread {
public:
    void execute() override {
        ++runs;
        log.push_back(currentThreadId());
    }
    int runs = 0;
    std::vector<int> log;
};

TEST_F(ThreadsTest, OverriddenExecuteRunsOnItsOwnThreadAndSynchronizeWaitsForTheEnd) {
    auto t = make<CountingThread>();
    EXPECT_TRUE(t->start());
    EXPECT_TRUE(t->synchronize(0));
    EXPECT_EQ(t->runs, 1);
    EXPECT_FALSE(t->active());
    ASSERT_EQ(t->log.size(), 1u);
    EXPECT_NE(t->log[0], currentThreadId());
    EXPECT_EQ(t->log[0], t->threadId());
    // A finished thread may be started again.
    EXPECT_TRUE(t->start());
    EXPECT_TRUE(t->synchronize(0));
    EXPECT_EQ(t->runs, 2);
}

TEST_F(ThreadsTest, StartOnARunningThreadDoesNothing) {
    auto signal = make<Signal>();
    auto t = make<Thread>();
    int runs = 0;
    ASSERT_TRUE(t->start(Block([&](const Args&) {
        ++runs;
        signal->wait();
        return Value();
    })));
    test::settle();  // the thread now waits for the signal
    EXPECT_TRUE(t->active());
    EXPECT_FALSE(t->start());
    signal->signal();
    EXPECT_TRUE(t->synchronize(0));
    EXPECT_EQ(runs, 1);
}

TEST_F(ThreadsTest, CallableGetsItsArguments) {
    auto t = make<Thread>();
    std::string seen;
    t->start(Block([&](const Args& a) {
                 seen = arg(a, 0).text() + std::to_string(int(arg(a, 1).number())) +
                        (arg(a, 5).isNil() ? "-" : "?");
                 return Value();
             }),
             {Value("x"), Value(7)});
    t->synchronize(0);
    EXPECT_EQ(seen, "x7-");
}

TEST_F(ThreadsTest, IntervalThreadRunsAtStartThenOncePerInterval) {
    auto t = make<Thread>();
    std::vector<double> at;
    t->setInterval(50);
    t->start(Block([&](const Args&) {
        at.push_back(elapsedHundredths());
        return Value();
    }));
    test::settle();
    EXPECT_EQ(t->startCount(), 1);
    Sleep(49);
    EXPECT_EQ(t->startCount(), 1);
    Sleep(1);
    EXPECT_EQ(t->startCount(), 2);
    Sleep(100);
    EXPECT_EQ(t->startCount(), 4);
    EXPECT_EQ(at, (std::vector<double>{0, 50, 100, 150}));
    // Nothing as the interval ends the repetition after the current run.
    t->setInterval(std::nullopt);
    EXPECT_TRUE(t->synchronize(0));
    EXPECT_EQ(t->startCount(), 4);
}

TEST_F(ThreadsTest, QuitFromInsideEndsAfterTheCurrentRun) {
    auto t = make<Thread>();
    t->setInterval(10);
    std::weak_ptr<Thread> weak = t;
    t->start(Block([&](const Args&) {
        if (weak.lock()->startCount() == 2)
            currentThread()->quit();
        return Value();
    }));
    Sleep(100);
    EXPECT_FALSE(t->active());
    EXPECT_EQ(t->startCount(), 2);
}

TEST_F(ThreadsTest, SignalWakesOnlyCurrentWaitersAndIsNotLatched) {
    auto signal = make<Signal>();
    // A signal with nobody waiting is lost.
    signal->signal();
    auto t = make<Thread>();
    std::vector<int> results;
    t->start(Block([&](const Args&) {
        results.push_back(signal->wait(100) ? 1 : 0);
        results.push_back(signal->wait(100) ? 1 : 0);
        return Value();
    }));
    test::settle();
    EXPECT_TRUE(results.empty());
    signal->signal();
    test::settle();
    EXPECT_EQ(results, std::vector<int>{1});
    Sleep(100);  // the second wait times out
    EXPECT_EQ(results, (std::vector<int>{1, 0}));
    EXPECT_TRUE(t->synchronize(0));
}

TEST_F(ThreadsTest, TimedWaitsOfTheDrivingThreadMoveTheManualClock) {
    auto signal = make<Signal>();
    double before = elapsedHundredths();
    EXPECT_FALSE(signal->wait(100));
    EXPECT_EQ(elapsedHundredths() - before, 100);
    auto t = make<Thread>();
    t->start(Block([&](const Args&) {
        Sleep(500);
        return Value();
    }));
    EXPECT_FALSE(t->synchronize(200));
    EXPECT_TRUE(t->active());
    EXPECT_TRUE(t->synchronize(0));
    EXPECT_EQ(elapsedHundredths() - before, 600);
}

TEST_F(ThreadsTest, SynchronizeOnItselfAnswersFalseAtOnce) {
    auto t = make<Thread>();
    bool answer = true;
    std::weak_ptr<Thread> weak = t;
    t->start(Block([&](const Args&) {
        answer = weak.lock()->synchronize(0);
        return Value();
    }));
    t->synchronize(0);
    EXPECT_FALSE(answer);
}

TEST_F(ThreadsTest, CurrentThreadAnswersTheThreadObjectOrTheGuiThreadsOwn) {
    auto gui = currentThread();
    EXPECT_EQ(gui, currentThread());
    EXPECT_EQ(gui->threadId(), currentThreadId());
    EXPECT_TRUE(gui->active());
    auto t = make<Thread>();
    std::shared_ptr<Thread> inside;
    t->start(Block([&](const Args&) {
        inside = currentThread();
        return Value();
    }));
    t->synchronize(0);
    EXPECT_EQ(inside, t);
}

TEST_F(ThreadsTest, ThreadsInterleaveOnlyAtPlatformWaits) {
    // Each worker appends twice around a Sleep; without the host lock the appends of several
    // workers would race on the vector (ThreadSanitizer sees it).
    std::vector<int> order;
    std::vector<std::shared_ptr<Thread>> workers;
    for (int i = 0; i < 4; ++i) {
        auto t = make<Thread>();
        t->start(Block([&order, i](const Args&) {
            order.push_back(i);
            Sleep(10 * (i + 1));
            order.push_back(10 + i);
            return Value();
        }));
        workers.push_back(t);
    }
    test::settle();
    EXPECT_EQ(order.size(), 4u);
    Sleep(100);
    for (auto& t : workers)
        EXPECT_TRUE(t->synchronize(0));
    ASSERT_EQ(order.size(), 8u);
    // The second halves come in the order the sleeps end.
    EXPECT_EQ(std::vector<int>(order.begin() + 4, order.end()), (std::vector<int>{10, 11, 12, 13}));
}

// A thread that gives the lock up and at once wants it back (the GUI thread between two events, or
// at a yield point of a long loop) waits for the threads that asked for it before: else it took it
// again before they woke, and a worker stood still while the GUI thread was busy.
TEST_F(ThreadsTest, TheLockGoesToTheThreadsThatWaitedForItFirst) {
    for (int round = 0; round < 10; ++round) {
        std::vector<int> order;
        std::vector<std::thread> others;
        for (int i = 0; i < 2; ++i) {
            others.emplace_back([&order, i] {
                HostLockGuard hold;
                order.push_back(i);
            });
            // One at a time, so that the order they asked in is known.
            while (HostLock::waiting() != i + 1)
                std::this_thread::yield();
        }
        {
            HostLockRelease release;
        }
        order.push_back(9);
        EXPECT_EQ(order, (std::vector<int>{0, 1, 9})) << "round " << round;
        HostLockRelease release;  // for those that are still waiting
        for (auto& t : others)
            t.join();
    }
}

TEST_F(ThreadsTest, LastReferenceDroppedByTheThreadItselfIsSafe) {
    std::atomic<bool> ran = false;
    {
        auto t = make<Thread>();
        t->start(Block([&](const Args&) {
            ran = true;
            return Value();
        }));
    }
    test::settle();
    EXPECT_TRUE(ran);
}

}  // namespace
}  // namespace host
