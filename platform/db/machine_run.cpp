/*
 * Derives hashed identities for this boot, this machine and single processes from text the system
 * exposes, and uses them to judge whether a process named earlier still lives. Kernel and system
 * answers are read once and cached, while an identity set for a test is checked first on each call
 * and so takes effect at once. thisProcess() and lifeOf() must hash the same strings in the same
 * way, or a living process would compare as ended.
 */
#include "platform/db/machine_run.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>

#include <algorithm>
#include <utility>

#include "platform/db/system_file.h"

namespace host::db {

namespace {

std::string givenRun;      // a test's, instead of the kernel's
std::string givenMachine;  // a test's, instead of the system's

// Never 0, which stands for a run that cannot be read.
uint64_t hashed(const std::string& bytes) {
    uint64_t h = 14695981039346656037ull;
    // The cast keeps bytes above 127 from being sign-extended where char is signed, so the same
    // text hashes alike on every platform.
    for (char c : bytes)
        h = (h ^ uint8_t(c)) * 1099511628211ull;
    return h == 0 ? 1 : h;
}

uint64_t kernelRun() {
    static const uint64_t run = [] {
        std::string id = firstLineOf("/proc/sys/kernel/random/boot_id");
        // An unreadable id bypasses hashed(), which would turn even empty text into a nonzero run.
        return id.empty() ? uint64_t(0) : hashed(id);
    }();
    return run;
}

uint64_t systemMachine() {
    static const uint64_t machine = [] {
        std::string id = firstLineOf("/etc/machine-id");
        if (id.empty())
            id = firstLineOf("/var/lib/dbus/machine-id");
        if (id.empty()) {
            utsname names{};
            if (::uname(&names) == 0)
                id = names.nodename;
        }
        return hashed("machine " + id);
    }();
    return machine;
}

uint32_t folded(uint64_t h) {
    // Equal halves cancel out: 0x0000000500000005 folds to 0 and becomes 1, since a place of 0
    // means unknown.
    const auto f = uint32_t(h ^ (h >> 32));
    return f == 0 ? 1 : f;
}

// The kernel's start time of the process pid (field 22 of its stat, after the name in parentheses,
// which may hold any byte), "" where it cannot be read; ended where it is a zombie.
std::string startOf(uint32_t pid, bool& ended) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!in || !std::getline(in, line))
        return "";
    // Searches from the end because the name may itself hold a parenthesis: in "12 (a) b) S 1" the
    // fields start after the second one.
    const size_t close = line.rfind(')');
    if (close == std::string::npos)
        return "";
    std::istringstream fields(line.substr(close + 1));
    std::string field;
    // state (field 3) ... starttime (field 22)
    for (int n = 3; n <= 22 && fields >> field; ++n) {
        if (n == 3 && (field == "Z" || field == "X"))
            ended = true;
        if (n == 22)
            return field;
    }
    return "";
}

// Where this process runs: 0 where the machine's run cannot be read.
uint32_t placeHere() {
    const uint64_t run = machineRun();
    struct stat ns {};
    if (run == 0 || ::stat("/proc/self/ns/pid", &ns) != 0)
        return 0;
    return folded(hashed(std::to_string(thisMachine()) + " " + std::to_string(run) + " " +
                         std::to_string(uint64_t(ns.st_dev)) + ":" + std::to_string(uint64_t(ns.st_ino))));
}

}  // namespace

ProcessName thisProcess() {
    ProcessName me;
    me.pid = uint32_t(::getpid());
    bool ended = false;
    const std::string start = startOf(me.pid, ended);
    me.place = start.empty() ? 0 : placeHere();
    me.start = folded(hashed("start " + start));
    return me;
}

ProcessLife lifeOf(const ProcessName& process) {
    if (process.place == 0 || process.pid == 0 || process.place != placeHere())
        return ProcessLife::Unknown;
    // Only ESRCH proves the process gone; EPERM means it exists under another user, so the check
    // goes on.
    if (::kill(pid_t(process.pid), 0) != 0 && errno == ESRCH)
        return ProcessLife::Ended;
    bool ended = false;
    const std::string start = startOf(process.pid, ended);
    if (ended)
        return ProcessLife::Ended;
    if (start.empty())
        return ProcessLife::Unknown;
    // A different start time means the pid was reused, so the named process has ended.
    return folded(hashed("start " + start)) == process.start ? ProcessLife::Alive : ProcessLife::Ended;
}

uint64_t machineRun() {
    if (givenRun.empty())
        return kernelRun();
    return givenRun == kUnreadableRun ? 0 : hashed(givenRun);
}

uint32_t runTag() {
    const uint64_t run = machineRun();
    const auto tag = uint32_t(run ^ (run >> 32));
    // Unlike folded(), this keeps 0 for an unreadable run and moves only a readable run's 0 to 1.
    return run != 0 && tag == 0 ? 1 : tag;
}

uint64_t thisMachine() {
    return givenMachine.empty() ? systemMachine() : hashed("machine " + givenMachine);
}

std::string setMachineRun(std::string identity) {
    return std::exchange(givenRun, std::move(identity));
}

std::string setMachine(std::string identity) {
    return std::exchange(givenMachine, std::move(identity));
}

}  // namespace host::db
