// What a person waits for at the real display (the display tests' Xvfb, input through xdotool):
// a key until the entry shows it repainted, a menu opened and closed, a new record window with five
// open, the program's end after the confirmation, and the wake-ups of an idle program, also with a
// blinking caret.
//
// Each figure includes the harness: xdotool's own start and the probe's round trip. The peers
// measure exactly that overhead side by side (a key that changes nothing, a bare probe question),
// so the program's own share is the difference. Goals: key 16 ms, menu open and close 16 ms each,
// new window 50 ms, end 0.3 s, idle wake-ups besides the clock under 2 a second.
//
//   cmake --preset default -DVOROVOZ_BENCH=ON && cmake --build --preset default --target bench_display_bench
//   build/default/bench/bench_display_bench

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "tests/display/driver/display_session.h"

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// A fresh directory, current while the benchmark runs: VOROVOZ.INI naming ./data for the program,
// and the demo's data directory.
struct ProgramDirectory {
    std::string path;
    ProgramDirectory() {
        char pattern[] = "/tmp/display-bench.XXXXXX";
        path = ::mkdtemp(pattern);
        std::filesystem::create_directory(path + "/data");
        std::ofstream(path + "/VOROVOZ.INI", std::ios::binary) << "[DATA]\r\nDBF=./data\r\n";
        std::filesystem::current_path(path);
    }
    ~ProgramDirectory() {
        std::filesystem::current_path("/tmp");
        std::filesystem::remove_all(path);
    }
};

bool toolsMissing(benchmark::State& state) {
    if (display_test::missingTools().empty())
        return false;
    state.SkipWithError("needs Xvfb, xdotool and setxkbmap");
    return true;
}

// The demo with one record window whose name entry has the keyboard; the benchmark is skipped
// when it does not come up.
bool openDemoRecord(display_test::Program& demo, benchmark::State& state) {
    bool up = demo.ready() && demo.ask("open") == "Artikel 1";
    if (up) {
        auto s = demo.waitUntil([](const display_test::State& s) { return s["focus"] == "Artikel 1/name"; });
        up = s["focus"] == "Artikel 1/name" && demo.waitScreenMatches() == "same";
    }
    if (!up)
        state.SkipWithError("the demo did not come up");
    return up;
}

void KeyToRepaintedEntry(benchmark::State& state) {
    if (toolsMissing(state))
        return;
    ProgramDirectory dir;
    display_test::Program demo({DISPLAY_DEMO, "data"});
    if (!openDemoRecord(demo, state))
        return;
    // Typing and rubbing out by turns keeps the field short, so it never scrolls.
    bool typed = false;
    for (auto _ : state) {
        auto start = Clock::now();
        demo.key({typed ? "BackSpace" : "a"});
        typed = !typed;
        std::string expected = typed ? "a" : "";
        if (demo.askUntil("text Artikel 1/name", expected) != expected || demo.ask("idle") != "idle") {
            state.SkipWithError("the key did not arrive");
            return;
        }
        state.SetIterationTime(secondsSince(start));
    }
}

// The peer: the same round trip with a key no window uses.
void KeyThatChangesNothing(benchmark::State& state) {
    if (toolsMissing(state))
        return;
    ProgramDirectory dir;
    display_test::Program demo({DISPLAY_DEMO, "data"});
    if (!openDemoRecord(demo, state))
        return;
    for (auto _ : state) {
        auto start = Clock::now();
        demo.key({"shift"});
        if (demo.ask("text Artikel 1/name") != "" || demo.ask("idle") != "idle") {
            state.SkipWithError("the probe did not answer");
            return;
        }
        state.SetIterationTime(secondsSince(start));
    }
}

// The program's main window with its menu bar; F10 opens "Datei", Esc closes it.
void MenuOpenAndClose(benchmark::State& state, bool open) {
    if (toolsMissing(state))
        return;
    ProgramDirectory dir;
    display_test::Program p({VOROVOZ_PROBED});
    if (!p.ready() || p.ask("idle") != "idle" || p.waitScreenMatches() != "same") {
        state.SkipWithError("the program did not come up");
        return;
    }
    for (auto _ : state) {
        auto start = Clock::now();
        p.key({"F10"});
        bool opened = p.askUntil("menus", "1 ~Datei") == "1 ~Datei" && p.ask("idle") == "idle";
        double openTime = secondsSince(start);
        start = Clock::now();
        p.key({"Escape"});
        bool closed = p.askUntil("menus", "0") == "0" && p.ask("idle") == "idle";
        double closeTime = secondsSince(start);
        if (!opened || !closed) {
            state.SkipWithError("the menu did not follow the keys");
            return;
        }
        state.SetIterationTime(open ? openTime : closeTime);
    }
}

void MenuOpen(benchmark::State& state) {
    MenuOpenAndClose(state, true);
}

void MenuClose(benchmark::State& state) {
    MenuOpenAndClose(state, false);
}

// A sixth record window over five: opened through the probe, as a menu item's action would.
void NewWindowWithFiveOpen(benchmark::State& state) {
    if (toolsMissing(state))
        return;
    ProgramDirectory dir;
    for (auto _ : state) {
        state.PauseTiming();
        display_test::Program demo({DISPLAY_DEMO, "data"});
        bool ready = demo.ready();
        for (int i = 0; i < 5 && ready; ++i)
            ready = !demo.ask("open").empty();
        ready = ready && demo.ask("idle") == "idle" && demo.waitScreenMatches() == "same";
        if (!ready) {
            state.SkipWithError("the demo did not come up");
            return;
        }
        state.ResumeTiming();
        auto start = Clock::now();
        bool opened = demo.ask("open") == "Artikel 6" && demo.ask("idle") == "idle";
        state.SetIterationTime(secondsSince(start));
        if (!opened) {
            state.SkipWithError("the window did not open");
            return;
        }
    }
}

// The peer of the window: the probe's bare round trip.
void ProbeRoundTrip(benchmark::State& state) {
    if (toolsMissing(state))
        return;
    ProgramDirectory dir;
    display_test::Program demo({DISPLAY_DEMO, "data"});
    if (!demo.ready()) {
        state.SkipWithError("the demo did not come up");
        return;
    }
    for (auto _ : state) {
        auto start = Clock::now();
        if (demo.ask("idle") != "idle") {
            state.SkipWithError("the probe did not answer");
            return;
        }
        state.SetIterationTime(secondsSince(start));
    }
}

// From Enter on the end question to the process's end.
void ExitAfterEndConfirmation(benchmark::State& state) {
    if (toolsMissing(state))
        return;
    ProgramDirectory dir;
    for (auto _ : state) {
        display_test::Program p({VOROVOZ_PROBED});
        // "names" names the program's parts for the probe, the end button among them.
        if (!p.ready() || p.ask("idle") != "idle" || p.ask("names").empty() ||
            p.waitScreenMatches() != "same") {
            state.SkipWithError("the program did not come up");
            return;
        }
        if (!p.click("tool 1010", 5, 5)) {
            state.SkipWithError("no end button");
            return;
        }
        auto s = p.waitUntil([](const display_test::State& s) { return s["modal"] == "Beenden"; });
        if (s["modal"] != "Beenden" || p.waitScreenMatches() != "same") {
            state.SkipWithError("no end question");
            return;
        }
        auto start = Clock::now();
        p.key({"Return"});
        int status = p.waitExit();
        state.SetIterationTime(secondsSince(start));
        if (status != 0) {
            state.SkipWithError("the program did not end");
            return;
        }
    }
}

// Context switches of every thread of a process, from /proc.
long contextSwitches(pid_t pid) {
    long total = 0;
    std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    for (const auto& task : std::filesystem::directory_iterator(tasks)) {
        std::ifstream status(task.path() / "status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0 ||
                line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
                total += std::stol(line.substr(line.find(':') + 1));
    }
    return total;
}

// Context switches a second of a program left alone for some seconds. Idle is what is measured:
// nothing may talk to the program meanwhile.
double wakeUpsPerSecond(pid_t pid, int seconds) {
    long before = contextSwitches(pid);
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    return double(contextSwitches(pid) - before) / seconds;
}

// The program left alone with its main window (the status bar's clock ticking): context switches
// a second over ten seconds, reported as the counter "wakeups_per_second".
void IdleWakeUps(benchmark::State& state) {
    if (toolsMissing(state))
        return;
    ProgramDirectory dir;
    display_test::Program p({VOROVOZ_PROBED});
    if (!p.ready() || p.ask("idle") != "idle" || p.waitScreenMatches() != "same") {
        state.SkipWithError("the program did not come up");
        return;
    }
    double perSecond = 0;
    for (auto _ : state)
        perSecond = wakeUpsPerSecond(p.pid(), 10);
    state.counters["wakeups_per_second"] = perSecond;
}

// The demo with a record window whose name entry has the keyboard: the wake-ups while its caret
// blinks (the first five seconds after a key), and once the blink rests after its time-out.
void IdleWakeUpsWithCaret(benchmark::State& state) {
    if (toolsMissing(state))
        return;
    ProgramDirectory dir;
    display_test::Program demo({DISPLAY_DEMO, "data"});
    if (!openDemoRecord(demo, state))
        return;
    double blinking = 0, resting = 0;
    for (auto _ : state) {
        demo.key({"End"});
        if (demo.askUntil("caret", "blinking=1 shown=1") != "blinking=1 shown=1") {
            state.SkipWithError("the caret does not blink");
            return;
        }
        blinking = wakeUpsPerSecond(demo.pid(), 5);
        if (demo.askUntil("caret", "blinking=0 shown=1") != "blinking=0 shown=1") {
            state.SkipWithError("the blink does not stop");
            return;
        }
        resting = wakeUpsPerSecond(demo.pid(), 10);
    }
    state.counters["blinking_per_second"] = blinking;
    state.counters["resting_per_second"] = resting;
}

}  // namespace

BENCHMARK(KeyToRepaintedEntry)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(30)
    ->Repetitions(3);
BENCHMARK(KeyThatChangesNothing)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(30)
    ->Repetitions(3);
BENCHMARK(MenuOpen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(3);
BENCHMARK(MenuClose)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(3);
BENCHMARK(NewWindowWithFiveOpen)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(3);
BENCHMARK(ProbeRoundTrip)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30)->Repetitions(3);
BENCHMARK(ExitAfterEndConfirmation)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Repetitions(3);
BENCHMARK(IdleWakeUps)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(IdleWakeUpsWithCaret)->Iterations(1)->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
