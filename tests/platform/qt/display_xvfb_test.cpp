// The display under a real X server: a dialog opens in a window of its own, xdotool sends it a
// key and a click through the server, and the events arrive in the host queue. The test starts
// itself again under xvfb-run (Qt's platform is fixed per process, and the other tests of this
// executable run offscreen); it skips when xvfb-run or xdotool is missing.

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/events/event_codes.h"
#include "platform/events/event_queue.h"
#include "platform/gui/dialog.h"
#include "platform/gui/focus.h"
#include "platform/qt/display.h"
#include "platform/threads/host_lock.h"
#include "platform/threads/signal.h"
#include "platform/threads/thread.h"
#include "tests/display/driver/display_session.h"

extern char** environ;

namespace host {
namespace {

constexpr const char* kChildVariable = "VOROVOZ_DISPLAY_CHILD";

using display_test::findInPath;

pid_t spawn(const std::vector<std::string>& args, const std::vector<std::string>& env) {
    return display_test::spawnProgram(args, env);
}

int waitFor(pid_t pid) {
    return display_test::waitProgram(pid);
}

std::vector<std::string> currentEnvironment() {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        env.emplace_back(*e);
    return env;
}

TEST(DisplayUnderX, OpensADialogAndSeesKeyAndClickSentThroughTheServer) {
    if (std::getenv(kChildVariable))
        GTEST_SKIP() << "the child run";
    std::string xvfb = findInPath("xvfb-run");
    if (xvfb.empty() || findInPath("xdotool").empty() || findInPath("xauth").empty())
        GTEST_SKIP() << "needs xvfb-run, xauth and xdotool (packages xvfb, xauth, xdotool)";
    std::filesystem::path marker = std::filesystem::path(TEST_BINARY_DIR) / "display_xvfb.ok";
    std::filesystem::remove(marker);
    std::vector<std::string> env;
    std::string lsan = "LSAN_OPTIONS=", tsan = "TSAN_OPTIONS=";
    for (auto& e : currentEnvironment()) {
        if (e.rfind("LSAN_OPTIONS=", 0) == 0)
            lsan = e + ":";
        else if (e.rfind("TSAN_OPTIONS=", 0) == 0)
            tsan = e + ":";
        else if (e.rfind("QT_QPA_PLATFORM=", 0) != 0 && e.rfind("DISPLAY=", 0) != 0 &&
                 e.rfind("WAYLAND_DISPLAY=", 0) != 0)
            env.push_back(e);
    }
    // Under the sanitizers the child checks too; the session bus that Qt's X11 platform uses keeps
    // a buffer to the end and runs a thread of Qt's own: neither is ours to mend.
    std::filesystem::path source(TEST_SOURCE_DIR);
    env.push_back(lsan + "suppressions=" + (source / "lsan_system.supp").string());
    env.push_back(tsan + "suppressions=" + (source / "tsan_system.supp").string());
    env.push_back("QT_QPA_PLATFORM=xcb");
    env.push_back(std::string(kChildVariable) + "=" + marker.string());
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    pid_t pid = spawn(
        {xvfb, "-a", "-s", "-screen 0 1280x1024x24", self, "--gtest_filter=DisplayUnderX.ChildRun"}, env);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(waitFor(pid), 0);
    EXPECT_TRUE(std::filesystem::exists(marker)) << "the run under xvfb-run did not see the events";
}

// Runs only inside xvfb-run, started by the test above.
TEST(DisplayUnderX, ChildRun) {
    const char* marker = std::getenv(kChildVariable);
    if (!marker)
        GTEST_SKIP() << "started by DisplayUnderX.OpensADialogAndSeesKeyAndClickSentThroughTheServer";
    HostLockGuard hold;
    qt::startDisplay();
    auto d = make<Dialog>();
    d->init({}, {}, {100, 300}, {300, 200});
    d->title("Xvfb");
    d->create();
    SetAppFocus(d);
    qt::syncDisplay();
    // The server maps the window in its own time; wait for it, bounded.
    auto start = std::chrono::steady_clock::now();
    while (!qt::windowExposed(d) && std::chrono::steady_clock::now() - start < display_test::faultBound()) {
        HostLockRelease release;
        qt::processDisplayEvents(50);
    }
    ASSERT_TRUE(qt::windowExposed(d));
    std::string id = std::to_string(qt::nativeWindowId(d));
    auto env = currentEnvironment();
    pid_t keyPid = spawn({"xdotool", "key", "--window", id, "a"}, env);
    pid_t clickPid = spawn({"xdotool", "mousemove", "--window", id, "20", "60", "click", "1"}, env);

    // A guard ends the wait should the events never come.
    constexpr int kGiveUp = event::kUser + 999;
    auto done = make<Signal>();
    auto guard = make<Thread>();
    guard->start(Block([&](const Args&) {
        if (!done->wait(double(display_test::faultBound().count()) / 10))  // hundredths
            PostAppEvent(kGiveUp, Value(), Value(), d);
        return Value();
    }));
    bool sawKey = false, sawClick = false;
    while (!(sawKey && sawClick)) {
        Event e = AppEvent();
        if (e.code == kGiveUp)
            break;
        if (e.code == event::kKeyboard && e.target == d && e.mp1.number() == 'a')
            sawKey = true;
        if (e.code == event::kLeftDown && e.target == d->drawingArea() && e.fromInput)
            sawClick = true;
        e.target->handleEvent(e.code, e.mp1, e.mp2);
    }
    done->signal();
    guard->synchronize(0);
    EXPECT_EQ(waitFor(keyPid), 0);
    EXPECT_EQ(waitFor(clickPid), 0);
    EXPECT_TRUE(sawKey);
    EXPECT_TRUE(sawClick);
    d->destroy();
    qt::stopDisplay();
    if (sawKey && sawClick)
        std::ofstream(marker) << "ok\n";
}

}  // namespace
}  // namespace host
