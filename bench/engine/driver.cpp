#include "bench/engine/driver.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <vector>

#include "bench/engine/workload.h"

extern char** environ;

namespace offers {

namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kPeers = {"engine-shared", "engine-exclusive", "sqlite", "floor"};
// In the order they run: c-g read what a wrote, b works on a copy of a table without indexes; the
// others have files of their own, written once before the first run (Driver::prepare).
const std::vector<std::string> kWorkloads = {
    "a",          "c",         "d", "e",      "b",      "f",           "f1",          "f1-20",
    "f1-open-20", "f1-open-6", "g", "o-cold", "o-warm", "o-each-cold", "o-each-warm", "o-each-reopen"};
// The floor changes no key of an index: it has no figure where an update changes one (the MENGE of
// the 20 indexes' STR(MENGE,10)).
bool peerRuns(const std::string& peer, const std::string& workload) {
    return peer != "floor" || (workload != "f1-20" && workload != "f1-open-20");
}

// The files of workloads that need a table with other indexes than a's: each peer's own, made by the
// peer itself (the floor's copied from the engine's, whose format it has).
struct Family {
    const char* name;
    size_t indexes;
    // Read only, and so shared by the engine's two modes; else each peer changes a set of its own.
    bool readOnly;
};
const Family kOpened{"o", 20, true};        // o-*
const Family kWritten20{"w20", 20, false};  // f1-20, f1-open-20
const Family kWritten6{"w6", 6, false};     // f1-open-6

const Family* familyOf(const std::string& workload) {
    if (workload.starts_with("o-"))
        return &kOpened;
    if (workload == "f1-20" || workload == "f1-open-20")
        return &kWritten20;
    if (workload == "f1-open-6")
        return &kWritten6;
    return nullptr;
}

struct Run {
    bool ok = false;
    double seconds = 0;
    uint64_t checksum = 0;
    long peakKb = 0;
};

// The files of a peer for the workloads that only read them: the engine's two modes share one, and
// the floor reads the engine's where it writes nothing.
std::string reader(const std::string& peer) {
    return peer == "sqlite" ? peer : "engine";
}

class Driver {
public:
    explicit Driver(const DriverOptions& options) : o_(options), workloads_(chosen(options.only)) {}

    int run() {
        prepare();
        // Each run of a peer is followed by the same run of the others before the next, so that
        // all of them see the machine as busy as it is at that moment; the peer that starts
        // rotates.
        size_t turn = 0;
        for (int rep = 0; rep < o_.repetitions; ++rep)
            for (const std::string& w : workloads_)
                for (int run = 0; run < runsOf(w); ++run, ++turn)
                    for (size_t k = 0; k < kPeers.size(); ++k)
                        if (peerRuns(kPeers[(k + turn) % kPeers.size()], w))
                            measure(w, kPeers[(k + turn) % kPeers.size()]);
        print();
        if (!failures_.empty()) {
            std::fprintf(stderr, "failed:");
            for (const std::string& f : failures_)
                std::fprintf(stderr, " %s;", f.c_str());
            std::fprintf(stderr, "\n");
        }
        return failures_.empty() ? 0 : 1;
    }

private:
    // The workloads of `only` in the order they run, with a in front when any of them reads the
    // files a writes.
    static std::vector<std::string> chosen(const std::vector<std::string>& only) {
        if (only.empty())
            return kWorkloads;
        auto wanted = [&](const std::string& w) { return std::ranges::find(only, w) != only.end(); };
        bool readsA = std::ranges::any_of(
            only, [](const std::string& w) { return w != "a" && w != "b" && !familyOf(w); });
        std::vector<std::string> list;
        for (const std::string& w : kWorkloads)
            if (wanted(w) || (w == "a" && readsA))
                list.push_back(w);
        return list;
    }

    int runsOf(const std::string& workload) const {
        return workload.starts_with("o-") || workload.starts_with("f1-open-") ? o_.openRuns : 1;
    }

    std::string dir(const std::string& name) { return o_.dataDir + "/" + name; }

    void freshDir(const std::string& path) {
        fs::remove_all(path);
        fs::create_directories(path);
    }

    bool runs(const Family& family) const {
        return std::ranges::any_of(workloads_, [&](const std::string& w) { return familyOf(w) == &family; });
    }

    // Where a peer's files for a workload lie: a's for those that read what it wrote.
    std::string filesOf(const std::string& workload, const std::string& peer) {
        const Family* f = familyOf(workload);
        if (!f)
            return dir(peer);
        return dir(std::string(f->name) + "-" + (f->readOnly ? reader(peer) : peer));
    }

    // Tables without indexes for b, and the tables with more indexes, written once, each by the
    // engine or SQLite itself: a copy of the engine's table is one its indexes do not know (the
    // floor, which checks nothing, gets one).
    void prepare() {
        if (std::ranges::find(workloads_, "b") != workloads_.end())
            for (std::string f : {"engine", "sqlite", "floor"}) {
                freshDir(dir("source-" + f));
                child(f == std::string("engine") ? "engine-exclusive" : f, "fill", dir("source-" + f));
            }
        for (const Family* family : {&kOpened, &kWritten20, &kWritten6}) {
            if (!runs(*family))
                continue;
            std::vector<std::string> makers = {"engine-exclusive", "sqlite"};
            if (!family->readOnly)
                makers = {"engine-shared", "engine-exclusive", "sqlite"};
            std::string indexes = "indexes-" + std::to_string(family->indexes);
            for (const std::string& peer : makers) {
                std::string where =
                    dir(std::string(family->name) + "-" + (family->readOnly ? reader(peer) : peer));
                freshDir(where);
                child(peer, "fill", where);
                child(peer, indexes, where);
            }
            // The floor's own, where it changes them: the engine's files, which it reads as they are.
            if (!family->readOnly && family->indexes == kWindowIndexes) {
                std::string where = dir(std::string(family->name) + "-floor");
                freshDir(where);
                copyFiles(dir(std::string(family->name) + "-engine-exclusive"), where);
            }
        }
    }

    void copyFiles(const std::string& from, const std::string& to) {
        for (const auto& e : fs::directory_iterator(from))
            fs::copy_file(e.path(), to + "/" + e.path().filename().string(),
                          fs::copy_options::overwrite_existing);
    }

    // Drops the files' pages from the page cache, so that the next open reads them from the disk.
    void evict(const std::string& path) {
        for (const auto& e : fs::directory_iterator(path)) {
            int fd = ::open(e.path().c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0)
                continue;
            ::fsync(fd);
            ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
            ::close(fd);
        }
    }

    // Written to disk, so that the writeback of a copy does not come into the syncs of a timed run.
    void sync(const std::string& path) {
        for (const auto& e : fs::directory_iterator(path)) {
            int fd = ::open(e.path().c_str(), O_RDONLY | O_CLOEXEC);
            if (fd >= 0) {
                ::fsync(fd);
                ::close(fd);
            }
        }
    }

    void measure(const std::string& workload, const std::string& peer) {
        std::string w = workload, where = filesOf(workload, peer);
        uint64_t round = runs_[workload][peer].size();
        if (workload == "a") {
            freshDir(where);
        } else if (workload == "b") {
            where += "-b";
            freshDir(where);
            copyFiles(dir("source-" + (peer.starts_with("engine") ? "engine" : peer)), where);
        } else if (workload.starts_with("o-")) {
            w = workload == "o-each-reopen" ? workload : workload.starts_with("o-each") ? "o-each" : "o";
            if (workload.ends_with("-cold"))
                evict(where);
            else if (workload.ends_with("-warm"))
                child(peer, w, where);  // warms what this peer's open reads, untimed
        } else if (familyOf(workload)) {
            // Each run writes the values of its round over the last run's, on files the page cache
            // holds and the disk has: no writeback of an earlier run comes into its syncs.
            sync(where);
        }
        runs_[workload][peer].push_back(child(peer, w, where, round));
    }

    Run child(const std::string& peer, const std::string& workload, const std::string& where,
              uint64_t round = 0) {
        std::vector<std::string> args = {o_.program,
                                         "--run",
                                         peer,
                                         workload,
                                         where,
                                         std::to_string(o_.n),
                                         std::to_string(o_.seed),
                                         std::to_string(o_.appends),
                                         std::to_string(o_.commits),
                                         std::to_string(round)};
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        int out[2];
        if (::pipe2(out, O_CLOEXEC) != 0)
            return fault(peer, workload, "pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        pid_t pid = 0;
        int rc = posix_spawn(&pid, o_.program.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        std::string text;
        char buffer[256];
        for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;)
            text.append(buffer, size_t(n));
        ::close(out[0]);
        int status = 0;
        if (rc != 0)
            return fault(peer, workload, "could not be started");
        if (::waitpid(pid, &status, 0) != pid)
            return fault(peer, workload, "was lost");
        if (WIFSIGNALED(status))
            return fault(peer, workload, ("ended by signal " + std::to_string(WTERMSIG(status))).c_str());
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            return fault(peer, workload, "failed");
        Run r;
        r.ok = true;
        unsigned long long sum = 0;
        if (std::sscanf(text.c_str(), "%lf %llu %ld", &r.seconds, &sum, &r.peakKb) != 3)
            return fault(peer, workload, "answered nothing");
        r.checksum = sum;
        std::fprintf(stderr, "  %-16s %-8s %10.4f s  %016llx  %ld kB\n", peer.c_str(), workload.c_str(),
                     r.seconds, sum, r.peakKb);
        return r;
    }

    Run fault(const std::string& peer, const std::string& workload, const char* what) {
        std::fprintf(stderr, "run %s %s: %s\n", peer.c_str(), workload.c_str(), what);
        std::string failure = workload + " " + peer;
        if (std::ranges::find(failures_, failure) == failures_.end())
            failures_.push_back(failure);
        return {};
    }

    bool allRan(const std::string& w, const std::string& peer) {
        return std::ranges::all_of(runs_[w][peer], [](const Run& r) { return r.ok; });
    }

    double medianSeconds(const std::string& w, const std::string& peer) {
        std::vector<double> s;
        for (const Run& r : runs_[w][peer])
            s.push_back(r.seconds);
        return median(s);
    }

    static std::string format(const char* pattern, double value) {
        char text[32];
        std::snprintf(text, sizeof text, pattern, value);
        return text;
    }

    // Every peer read the same records in each round (same checksum), and every round the same,
    // but where a round writes values of its own.
    bool agree(const std::string& w) {
        const std::vector<Run>& first = runs_[w][kPeers[0]];
        bool rounds = w.starts_with("f1");
        for (const std::string& p : kPeers) {
            const std::vector<Run>& runs = runs_[w][p];
            if (!peerRuns(p, w))
                continue;
            if (runs.size() != first.size())
                return false;
            for (size_t k = 0; k < runs.size(); ++k)
                if (!runs[k].ok || runs[k].checksum != first[rounds ? k : 0].checksum)
                    return false;
        }
        return !first.empty();
    }

    void print() {
        std::printf(
            "\nN = %llu records, medians of %d runs (o, f1-open: %d), %llu appends in g, %llu commits in f1; "
            "times in "
            "seconds (f1, o: milliseconds)\n",
            static_cast<unsigned long long>(o_.n), o_.repetitions, o_.repetitions * o_.openRuns,
            static_cast<unsigned long long>(o_.appends), static_cast<unsigned long long>(o_.commits));
        std::printf("%-13s %10s %10s %10s %10s | %9s %9s | %9s %9s | %s\n", "", "eng-shr", "eng-exc",
                    "sqlite", "floor", "shr/sql", "exc/sql", "shr/flr", "exc/flr", "checksums");
        for (const std::string& w : workloads_) {
            double scale = w.starts_with("f1") || w.starts_with("o-") ? 1000 : 1;
            double t[4];
            for (size_t k = 0; k < 4; ++k)
                t[k] = medianSeconds(w, kPeers[k]) * scale;
            // A peer without a figure (the floor of f1-20) shows "-", and so do its ratios; one with
            // a failed run "failed", and its ratios nothing.
            auto shown = [&](size_t k) { return peerRuns(kPeers[k], w) && allRan(w, kPeers[k]); };
            auto time = [&](size_t k) {
                return !peerRuns(kPeers[k], w) ? "-" : shown(k) ? format("%.3f", t[k]) : "failed";
            };
            auto ratio = [&](size_t a, size_t b) {
                return shown(a) && shown(b) && t[b] > 0 ? format("%.2f", t[a] / t[b]) : "-";
            };
            bool failed = !std::ranges::all_of(kPeers, [&](const std::string& p) { return allRan(w, p); });
            bool agreed = agree(w);
            std::printf("%-13s %10s %10s %10s %10s | %9s %9s | %9s %9s | %s\n", w.c_str(), time(0).c_str(),
                        time(1).c_str(), time(2).c_str(), time(3).c_str(), ratio(0, 2).c_str(),
                        ratio(1, 2).c_str(), ratio(0, 3).c_str(), ratio(1, 3).c_str(),
                        failed   ? "FAILED"
                        : agreed ? "equal"
                                 : "DIFFER");
            if (!failed && !agreed)
                failures_.push_back(w + ": the peers read different records");
        }
        if (std::ranges::find(workloads_, "b") == workloads_.end())
            return;
        double mb[4];
        for (size_t k = 0; k < 4; ++k) {
            std::vector<double> peaks;
            for (const Run& r : runs_["b"][kPeers[k]])
                peaks.push_back(double(r.peakKb) / 1024);
            mb[k] = median(peaks);
        }
        std::printf("%-13s %10.1f %10.1f %10.1f %10.1f | %9.2f %9.2f | %9.2f %9.2f | peak MB of b (VmHWM)\n",
                    "b MB", mb[0], mb[1], mb[2], mb[3], mb[0] / mb[2], mb[1] / mb[2], mb[0] / mb[3],
                    mb[1] / mb[3]);
    }

    DriverOptions o_;
    std::vector<std::string> workloads_;
    std::map<std::string, std::map<std::string, std::vector<Run>>> runs_;
    // What failed, in the order met: a run (workload and peer) or a workload's checksums.
    std::vector<std::string> failures_;
};

}  // namespace

int drive(const DriverOptions& options) {
    for (const std::string& w : options.only)
        if (std::ranges::find(kWorkloads, w) == kWorkloads.end()) {
            std::fprintf(stderr, "no workload %s\n", w.c_str());
            return 2;
        }
    int status = 1;
    try {
        fs::create_directories(options.dataDir);
        status = Driver(options).run();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "failed: %s\n", e.what());
    }
    std::error_code ignored;
    fs::remove_all(options.dataDir, ignored);
    return status;
}

}  // namespace offers
