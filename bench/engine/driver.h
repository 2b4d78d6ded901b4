#pragma once
// The driver of the engine benchmark: runs every workload of every peer in a process of its own,
// interleaved, and prints the medians and ratios as one table.

#include <cstdint>
#include <string>
#include <vector>

namespace offers {

struct DriverOptions {
    uint64_t n = 100000;
    int repetitions = 3;
    // Runs of each o workload a repetition: an open of a few milliseconds scatters several times
    // on a busy machine, where the other workloads' seconds scatter little.
    int openRuns = 5;
    uint64_t appends = 100000;
    // The committed updates of f1 and f1-20 a run, each waiting for a sync: fewer make a short run.
    uint64_t commits = 1000;
    uint64_t seed = 20261212;
    std::string dataDir;  // where the peers' files go; created and removed by the run
    std::string program;  // this executable, started for each run
    // The workloads to run (all when empty); a runs too when one of them reads its files.
    std::vector<std::string> only;
};

// Answers the process exit status: 0 when every run succeeded and the peers' checksums agree.
int drive(const DriverOptions& options);

}  // namespace offers
