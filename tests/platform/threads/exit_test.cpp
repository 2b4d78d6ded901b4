#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/core/clock.h"
#include "platform/core/dates.h"
#include "platform/threads/host_lock.h"
#include "platform/threads/settle.h"
#include "platform/threads/sleep.h"
#include "platform/threads/thread.h"

namespace host {
namespace {

// A program may leave a thread sleeping in a platform wait when it ends (a clock item's timer runs until
// the process ends). The process must still exit instead of hanging in its exit handlers.
TEST(ProcessExit, EndsWhileAThreadSleepsInAPlatformWait) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        alarm(10);  // a hang ends the child by SIGALRM, which the parent reports
        clock::installManual(makeDate(2024, 3, 1), 8);
        HostLock::lock();
        auto sleeper = make<Thread>();
        sleeper->start(Block([](const Args&) {
            Sleep(100000);
            return Value();
        }));
        test::settle();  // the sleeper now waits for a time the manual clock never reaches
        HostLock::unlock();
        std::exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status)) << "the child hung at exit and was ended by signal " << WTERMSIG(status);
    if (WIFEXITED(status)) {
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
}

}  // namespace
}  // namespace host
