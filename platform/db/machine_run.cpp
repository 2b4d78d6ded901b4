#include "platform/db/machine_run.h"

#include <sys/utsname.h>
#include <unistd.h>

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
    for (char c : bytes)
        h = (h ^ uint8_t(c)) * 1099511628211ull;
    return h == 0 ? 1 : h;
}

uint64_t kernelRun() {
    static const uint64_t run = [] {
        std::string id = firstLineOf("/proc/sys/kernel/random/boot_id");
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

}  // namespace

uint64_t machineRun() {
    if (givenRun.empty())
        return kernelRun();
    return givenRun == kUnreadableRun ? 0 : hashed(givenRun);
}

uint32_t runTag() {
    const uint64_t run = machineRun();
    const auto tag = uint32_t(run ^ (run >> 32));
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
