// Start-up of the program on a real X server (the display tests' Xvfb): from the process start to
// the main loop running with the main window on the screen as the model renders it, on an empty
// data directory (seven tables and twenty indexes made) and on one that holds them. Peers: the
// display tests' demo program, a main window of library parts on one table, and the probe's own
// comparison of screen and model, which every figure includes once.
//
//   cmake --preset default -DVOROVOZ_BENCH=ON && cmake --build --preset default --target bench_startup_bench
//   build/default/bench/bench_startup_bench

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "tests/display/driver/display_session.h"

namespace {

using Clock = std::chrono::steady_clock;

// A directory with VOROVOZ.INI naming its data directory, made current for the program to start in.
struct ProgramDirectory {
    std::string path;
    ProgramDirectory() {
        char pattern[] = "/tmp/vorovoz-bench.XXXXXX";
        path = ::mkdtemp(pattern);
        std::filesystem::create_directory(path + "/data");
        std::ofstream(path + "/VOROVOZ.INI", std::ios::binary) << "[DATA]\r\nDBF=./data\r\n";
        std::filesystem::current_path(path);
    }
    ~ProgramDirectory() {
        std::filesystem::current_path("/tmp");
        std::filesystem::remove_all(path);
    }
    void emptyData() {
        std::filesystem::remove_all(path + "/data");
        std::filesystem::create_directory(path + "/data");
    }
};

// Seconds from the start of the process to its main loop running with the screen showing the model.
double startUp(const std::vector<std::string>& argv) {
    auto start = Clock::now();
    display_test::Program p(argv);
    if (!p.ready() || p.ask("idle") != "idle" || p.waitScreenMatches() != "same")
        return -1;
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void run(benchmark::State& state, const std::vector<std::string>& argv, bool emptyEachTime) {
    if (!display_test::missingTools().empty()) {
        state.SkipWithError("needs Xvfb, xdotool and setxkbmap");
        return;
    }
    ProgramDirectory dir;
    startUp(argv);  // the X server and the file cache warm
    for (auto _ : state) {
        if (emptyEachTime)
            dir.emptyData();
        double seconds = startUp(argv);
        if (seconds < 0) {
            state.SkipWithError("the program did not come up");
            return;
        }
        state.SetIterationTime(seconds);
    }
}

void VorovozOnEmptyDirectory(benchmark::State& state) {
    run(state, {VOROVOZ_PROBED}, true);
}

void VorovozOnExistingDirectory(benchmark::State& state) {
    run(state, {VOROVOZ_PROBED}, false);
}

void DemoProgram(benchmark::State& state) {
    run(state, {DISPLAY_DEMO, "data"}, false);
}

// What the probe's comparison of screen and model costs on the program's main window.
void ScreenComparison(benchmark::State& state) {
    if (!display_test::missingTools().empty()) {
        state.SkipWithError("needs Xvfb, xdotool and setxkbmap");
        return;
    }
    ProgramDirectory dir;
    display_test::Program p({VOROVOZ_PROBED});
    p.ask("idle");
    for (auto _ : state) {
        auto start = Clock::now();
        if (p.waitScreenMatches() != "same") {
            state.SkipWithError("the screen differs from the model");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
}

}  // namespace

BENCHMARK(VorovozOnEmptyDirectory)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(3);
BENCHMARK(VorovozOnExistingDirectory)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(3);
BENCHMARK(DemoProgram)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3);
BENCHMARK(ScreenComparison)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3);

BENCHMARK_MAIN();
