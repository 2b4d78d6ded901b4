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
// In the order they run: c-g read what a wrote, b works on a copy of a table without indexes.
const std::vector<std::string> kWorkloads = {"a",      "c",           "d",           "e",
                                             "b",      "f",           "f1",          "f1-20",
                                             "g",      "o-cold",      "o-warm",      "o-each-cold",
                                             "o-each-warm", "o-each-reopen"};
// The floor keeps no more than the benchmark's two indexes; a peer that has no files for a workload
// has no figure in its row.
bool peerRuns(const std::string& peer, const std::string& workload) {
    return peer != "floor" || workload != "f1-20";
}

struct Run {
    double seconds = 0;
    uint64_t checksum = 0;
    long peakKb = 0;
};

// The family of files a peer writes and reads: the engine's two modes share one.
std::string family(const std::string& peer) {
    return peer.starts_with("engine") ? "engine" : peer;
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
        return failed_ ? 1 : 0;
    }

private:
    // The workloads of `only` in the order they run, with a in front when any of them reads the
    // files a writes.
    static std::vector<std::string> chosen(const std::vector<std::string>& only) {
        if (only.empty())
            return kWorkloads;
        auto wanted = [&](const std::string& w) { return std::ranges::find(only, w) != only.end(); };
        bool readsA = std::ranges::any_of(only, [](const std::string& w) {
            return w != "a" && w != "b" && w != "f1-20" && !w.starts_with("o-");
        });
        std::vector<std::string> list;
        for (const std::string& w : kWorkloads)
            if (wanted(w) || (w == "a" && readsA))
                list.push_back(w);
        return list;
    }

    int runsOf(const std::string& workload) const { return workload.starts_with("o-") ? o_.openRuns : 1; }

    std::string dir(const std::string& name) { return o_.dataDir + "/" + name; }

    void freshDir(const std::string& path) {
        fs::remove_all(path);
        fs::create_directories(path);
    }

    bool runs(std::string_view prefix) const {
        return std::ranges::any_of(workloads_, [&](const std::string& w) { return w.starts_with(prefix); });
    }

    // Tables without indexes for b, and a table with 20 indexes for o and f1-20, written once.
    void prepare() {
        bool twenty = runs("o-") || runs("f1-20");
        if (!runs("b") && !twenty)
            return;
        for (std::string f : {"engine", "sqlite", "floor"}) {
            freshDir(dir("source-" + f));
            child(f == std::string("engine") ? "engine-exclusive" : f, "fill", dir("source-" + f));
        }
        for (std::string f : {"engine", "sqlite"}) {
            if (!twenty)
                break;
            freshDir(dir("o-" + f));
            copyFiles(dir("source-" + f), dir("o-" + f));
            child(f == std::string("engine") ? "engine-exclusive" : f, "indexes", dir("o-" + f));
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
        std::string w = workload, where = dir(peer);
        if (workload == "a") {
            freshDir(where);
        } else if (workload == "f1-20") {
            // Each run changes the records of the same probes: on the table with 20 indexes as o
            // opens it, a fresh copy for each run, as f1 runs on the files a wrote just before.
            where += "-f1-20";
            freshDir(where);
            copyFiles(dir(peer == "sqlite" ? "o-sqlite" : "o-engine"), where);
            sync(where);
        } else if (workload == "b") {
            where += "-b";
            freshDir(where);
            copyFiles(dir("source-" + family(peer)), where);
        } else if (workload.starts_with("o-")) {
            w = workload == "o-each-reopen" ? workload : workload.starts_with("o-each") ? "o-each" : "o";
            where = dir(peer == "sqlite" ? "o-sqlite" : "o-engine");
            if (workload.ends_with("-cold"))
                evict(where);
            else if (workload.ends_with("-warm"))
                child(peer, w, where);  // warms what this peer's open reads, untimed
        }
        Run r = child(peer, w, where);
        runs_[workload][peer].push_back(r);
    }

    Run child(const std::string& peer, const std::string& workload, const std::string& where) {
        std::vector<std::string> args = {o_.program,
                                         "--run",
                                         peer,
                                         workload,
                                         where,
                                         std::to_string(o_.n),
                                         std::to_string(o_.seed),
                                         std::to_string(o_.appends)};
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
        if (rc != 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            return fault(peer, workload, "failed");
        Run r;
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
        failed_ = true;
        return {};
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

    // Every run of every peer read the same records (same checksum).
    bool agree(const std::string& w) {
        std::vector<Run>& first = runs_[w][kPeers[0]];
        for (const std::string& p : kPeers)
            for (const Run& r : runs_[w][p])
                if (first.empty() || r.checksum != first[0].checksum)
                    return false;
        return true;
    }

    void print() {
        std::printf(
            "\nN = %llu records, medians of %d runs (o: %d), %llu appends in g; times in seconds (f1, o: "
            "milliseconds)\n",
            static_cast<unsigned long long>(o_.n), o_.repetitions, o_.repetitions * o_.openRuns,
            static_cast<unsigned long long>(o_.appends));
        std::printf("%-13s %10s %10s %10s %10s | %9s %9s | %9s %9s | %s\n", "", "eng-shr", "eng-exc",
                    "sqlite", "floor", "shr/sql", "exc/sql", "shr/flr", "exc/flr", "checksums");
        for (const std::string& w : workloads_) {
            double scale = w.starts_with("f1") || w.starts_with("o-") ? 1000 : 1;
            double t[4];
            for (size_t k = 0; k < 4; ++k)
                t[k] = medianSeconds(w, kPeers[k]) * scale;
            // A peer without a figure (the floor of f1-20) shows "-", and so do its ratios.
            auto time = [&](size_t k) { return peerRuns(kPeers[k], w) ? format("%.3f", t[k]) : "-"; };
            auto ratio = [&](size_t a, size_t b) {
                return peerRuns(kPeers[b], w) && t[b] > 0 ? format("%.2f", t[a] / t[b]) : "-";
            };
            std::printf("%-13s %10s %10s %10s %10s | %9s %9s | %9s %9s | %s\n", w.c_str(), time(0).c_str(),
                        time(1).c_str(), time(2).c_str(), time(3).c_str(), ratio(0, 2).c_str(),
                        ratio(1, 2).c_str(), ratio(0, 3).c_str(), ratio(1, 3).c_str(),
                        agree(w) ? "equal" : "DIFFER");
            if (!agree(w))
                failed_ = true;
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
    bool failed_ = false;
};

}  // namespace

int drive(const DriverOptions& options) {
    fs::create_directories(options.dataDir);
    int status = Driver(options).run();
    fs::remove_all(options.dataDir);
    return status;
}

}  // namespace offers
