// The engine benchmark: the database engine, opened shared and exclusive, against SQLite tuned and
// against the floor (the least work the same files need), on the offers table's workloads.
//
//   bench_engine [--n=100000] [--reps=3] [--open-runs=5] [--appends=100000] [--commits=1000] [--dir=PATH]
//                [--only=d,e,...]
//
// prints one table of medians and ratios. Each run is a process of its own on files another
// process wrote (the driver starts this executable with --run for each).

#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "bench/engine/driver.h"
#include "bench/engine/workload.h"
#include "platform/core/settings.h"

namespace {

long peakKilobytes() {
    FILE* status = std::fopen("/proc/self/status", "r");
    long kb = 0;
    char line[256];
    while (status && std::fgets(line, sizeof line, status))
        if (std::sscanf(line, "VmHWM: %ld kB", &kb) == 1)
            break;
    if (status)
        std::fclose(status);
    return kb;
}

// One run: --run PEER WORKLOAD DIR N SEED APPENDS COMMITS ROUND; prints "seconds checksum peak-kB".
int runOne(char** argv) {
    offers::Job job;
    std::string peer = argv[2];
    job.workload = argv[3];
    job.dir = argv[4];
    job.n = std::stoull(argv[5]);
    job.seed = std::stoull(argv[6]);
    job.appends = std::stoull(argv[7]);
    job.commits = std::stoull(argv[8]);
    job.round = std::stoull(argv[9]);
    job.shared = peer == "engine-shared";
    host::settings::setCollation(host::Collation::German);
    try {
        offers::Outcome r = peer.starts_with("engine") ? offers::runEngine(job)
                            : peer == "sqlite"         ? offers::runSqlite(job)
                                                       : offers::runFloor(job);
        std::printf("%.9f %llu %ld\n", r.seconds, static_cast<unsigned long long>(r.checksum),
                    peakKilobytes());
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s %s: %s\n", peer.c_str(), job.workload.c_str(), e.what());
        return 2;
    }
}

const char* option(const char* arg, const char* name) {
    size_t n = std::strlen(name);
    return std::strncmp(arg, name, n) == 0 ? arg + n : nullptr;
}

std::vector<std::string> workloadList(const char* text) {
    std::vector<std::string> list;
    std::string item;
    for (const char* p = text;; ++p) {
        if (*p == ',' || *p == 0) {
            if (!item.empty())
                list.push_back(item);
            item.clear();
            if (*p == 0)
                return list;
        } else {
            item += *p;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 10 && std::strcmp(argv[1], "--run") == 0)
        return runOne(argv);
    offers::DriverOptions o;
    o.program = "/proc/self/exe";
    char exe[4096];
    ssize_t len = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (len > 0)
        o.program.assign(exe, size_t(len));
    o.dataDir = "/var/tmp/engine-bench-" + std::to_string(::getpid());
    for (int k = 1; k < argc; ++k) {
        if (const char* v = option(argv[k], "--n="))
            o.n = std::stoull(v);
        else if (const char* v = option(argv[k], "--reps="))
            o.repetitions = std::stoi(v);
        else if (const char* v = option(argv[k], "--open-runs="))
            o.openRuns = std::stoi(v);
        else if (const char* v = option(argv[k], "--appends="))
            o.appends = std::stoull(v);
        else if (const char* v = option(argv[k], "--commits="))
            o.commits = std::stoull(v);
        else if (const char* v = option(argv[k], "--dir="))
            o.dataDir = std::string(v) + "/engine-bench-" + std::to_string(::getpid());
        else if (const char* v = option(argv[k], "--only="))
            o.only = workloadList(v);
        else {
            std::fprintf(
                stderr,
                "usage: %s [--n=N] [--reps=R] [--open-runs=K] [--appends=A] [--commits=C] [--dir=PATH] "
                "[--only=W,...]\n",
                argv[0]);
            return 2;
        }
    }
    if (o.n == 0 || o.n > 1000000 || o.repetitions < 1 || o.openRuns < 1 || o.commits < 1) {
        std::fprintf(stderr,
                     "N must lie in 1..1,000,000 (record numbers stay unique), repetitions, open runs and "
                     "commits at least 1\n");
        return 2;
    }
    return offers::drive(o);
}
