// SIGTERM and SIGHUP turned into calls on a thread of their own, and programs started afterwards
// ended by them as usual.

#include "platform/sys/end_signals.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <future>
#include <thread>

#include "platform/sys/program_run.h"

namespace host {
namespace {

TEST(EndSignals, EachSignalIsACallOnTheWatchingThreadAndTheProcessGoesOn) {
    for (int signal : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        std::promise<std::pair<int, std::thread::id>> heard;
        watchEndSignals([&heard](int number) { heard.set_value({number, std::this_thread::get_id()}); });
        ASSERT_EQ(::raise(signal), 0);
        auto [number, thread] = heard.get_future().get();
        EXPECT_EQ(number, signal);
        EXPECT_NE(thread, std::this_thread::get_id());
    }
    watchEndSignals({});
}

TEST(EndSignals, AProgramStartedAfterwardsEndsOnTheSignalAsUsual) {
    watchEndSignals([](int) {});
    for (const char* signal : {"TERM", "HUP"}) {
        SCOPED_TRACE(signal);
        ProgramResult r = runProgram({"sh", "-c", std::string("kill -") + signal + " $$; echo alive"});
        EXPECT_EQ(r.exitCode, -1);
        EXPECT_EQ(r.output, "");
    }
    watchEndSignals({});
}

}  // namespace
}  // namespace host
