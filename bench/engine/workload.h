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
    std::string workload;  // a b c d e f f1 f1-20 g o o-each o-each-reopen, or a preparation: fill, indexes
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

// What one peer does for each workload, function by function.
struct PeerWorkloads {
    const char* peer;
    Outcome (*create)(const Job&, const Table&);       // a, and the preparation fill
    Outcome (*buildIndexes)(const Job&);               // b: the two benchmark indexes
    Outcome (*buildAllIndexes)(const Job&);            // the preparation indexes for o; null when not needed
    Outcome (*seeks)(const Job&, const Table&);        // c
    Outcome (*prefixWalks)(const Job&, const Table&);  // d
    Outcome (*walk)(const Job&);                       // e
    Outcome (*updates)(const Job&, const Table&);      // f
    Outcome (*singleUpdates)(const Job&, const Table&);  // f1, and f1-20 on the table with 20 indexes
    Outcome (*appends)(const Job&, const Table&);        // g
    Outcome (*openMany)(const Job&);                     // o
    Outcome (*openEach)(const Job&);  // o-each: the indexes opened one call each; null: as o
};
// o-each-reopen: o-each (untimed, then closed) and o-each again in the same process, which is timed.
Outcome reopenEach(const Job& job, const PeerWorkloads& peer);
// Runs the job's workload with the peer's function for it.
Outcome runWorkload(const Job& job, const PeerWorkloads& peer);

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
