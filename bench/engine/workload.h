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
    // a b c d e f f1 f1-20 f1-open-20 f1-open-6 g o o-each o-each-reopen, or a preparation: fill, or
    // indexes-K (the first K of openKeys())
    std::string workload;
    std::string dir;  // the peer's files
    uint64_t n = 0;
    uint64_t seed = 0;
    uint64_t appends = 100000;  // records appended by g
    uint64_t commits = 1000;    // committed updates of f1 and f1-20
    bool shared = true;         // the engine: opened shared, else exclusive
    // How many runs of this workload this peer made before this one. The updates of f1, f1-20 and
    // f1-open write values of their round, so that a run on files an earlier run changed changes
    // them again (kRoundStep).
    uint64_t round = 0;
};

struct Outcome {
    double seconds = 0;  // f1: the median latency of one committed update
    uint64_t checksum = 0;
};

inline constexpr uint64_t kSeeks = 100000;
inline constexpr uint64_t kPrefixSeeks = 10000;
inline constexpr uint64_t kUpdates = 100000;
// What a round adds to the MENGE a single update writes: above any value the table is filled with.
inline constexpr int32_t kRoundStep = 100000;
// The indexes of the record window the first commit after an open stands for, the first of openKeys():
// none of them holds MENGE, so that its update changes the record alone.
inline constexpr size_t kWindowIndexes = 6;

// The 20 keys of the table that workload o opens; the first two are the benchmark's indexes.
// Only the eighth, STR(MENGE,10), holds the field the updates change.
const std::vector<std::string>& openKeys();

// What one peer does for each workload, function by function.
struct PeerWorkloads {
    const char* peer;
    Outcome (*create)(const Job&, const Table&);  // a, and the preparation fill
    Outcome (*buildIndexes)(const Job&);          // b: the two benchmark indexes
    // The preparation indexes-K: the first K of openKeys(); null when the peer needs none.
    Outcome (*buildAllIndexes)(const Job&, size_t count);
    Outcome (*seeks)(const Job&, const Table&);          // c
    Outcome (*prefixWalks)(const Job&, const Table&);    // d
    Outcome (*walk)(const Job&);                         // e
    Outcome (*updates)(const Job&, const Table&);        // f
    Outcome (*singleUpdates)(const Job&, const Table&);  // f1, and f1-20 on the table with 20 indexes
    // f1-open-K: the table opened with K indexes, one update committed, the table closed; null when
    // the peer has no figure for it.
    Outcome (*firstCommit)(const Job&, const Table&, size_t indexes);
    Outcome (*appends)(const Job&, const Table&);  // g
    Outcome (*openMany)(const Job&);               // o
    Outcome (*openEach)(const Job&);               // o-each: the indexes opened one call each; null: as o
};
// o-each-reopen: o-each (untimed, then closed) and o-each again in the same process, which is timed.
Outcome reopenEach(const Job& job, const PeerWorkloads& peer);
// Runs the job's workload with the peer's function for it.
Outcome runWorkload(const Job& job, const PeerWorkloads& peer);
// The MENGE the j-th update of a stream writes in the job's round.
int32_t roundQuantity(const Job& job, const Table& table, uint64_t j, Stream stream);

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
