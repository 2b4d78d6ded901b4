#pragma once
// One run of one workload by one peer, in a process of its own: what the driver asks of a child
// and what the child answers.

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "bench/engine/offers.h"

namespace offers {

struct Job {
    std::string workload;  // a b c d e f f1 g o, or a preparation: fill, indexes
    std::string dir;       // the peer's files
    uint64_t n = 0;
    uint64_t seed = 0;
    uint64_t appends = 100000;  // records appended by g
    bool shared = true;         // the engine: opened shared, else exclusive
};

struct Outcome {
    double seconds = 0;  // f1: the median latency of one committed update
    uint64_t checksum = 0;
};

inline constexpr uint64_t kSeeks = 100000;
inline constexpr uint64_t kPrefixSeeks = 10000;
inline constexpr uint64_t kUpdates = 100000;
inline constexpr uint64_t kSingleUpdates = 1000;

// The 20 keys of the table that workload o opens; the first two are the benchmark's indexes.
const std::vector<std::string>& openKeys();

Outcome runEngine(const Job& job);
Outcome runSqlite(const Job& job);
Outcome runFloor(const Job& job);

using Clock = std::chrono::steady_clock;
inline double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}
double median(std::vector<double> values);
// Stops the run with a message on stderr (the driver reports the failed run).
[[noreturn]] void failRun(const std::string& what);

}  // namespace offers
