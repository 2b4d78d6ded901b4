/*
 * Runs helper programs with a time limit and shows where a hanging process stands. Starting and
 * reaping are left to spawnProgram and waitProgram; the wait in between is a poll on a process
 * descriptor. The stack printer uses the same bounded run for gdb, so that a stuck debugger cannot
 * hold up the report either.
 */
#include "tests/display/driver/bounded_run.h"

#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "tests/display/driver/display_session.h"

extern char** environ;

namespace display_test {
namespace {

// Answers an empty string when the file cannot be read, as when a thread ends while its entries
// are being listed.
std::string firstLine(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

std::vector<std::string> inheritedEnvironment() {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        env.emplace_back(*e);
    return env;
}

}  // namespace

int waitProgramBounded(pid_t pid, std::chrono::milliseconds bound, const std::string& what) {
    // Also takes in a failed start, since spawnProgram answers -1 for it.
    if (pid <= 0)
        return -1;
    // A process descriptor becomes readable when the process ends. Polling it does not reap the
    // child, so the exit status is still there for waitProgram.
    int fd = int(syscall(SYS_pidfd_open, pid, 0));
    pollfd p{fd, POLLIN, 0};
    bool ended = fd < 0 || poll(&p, 1, int(bound.count())) > 0;
    if (fd >= 0)
        close(fd);
    if (!ended) {
        std::fprintf(stderr, "display test: %s did not end within %lld ms and is killed\n", what.c_str(),
                     static_cast<long long>(bound.count()));
        // SIGKILL cannot be caught or ignored; the wait after it reaps the child, so that no
        // zombie stays behind.
        kill(pid, SIGKILL);
        waitProgram(pid);
        return -2;
    }
    return waitProgram(pid);
}

int runBounded(const std::vector<std::string>& args, const std::vector<std::string>& environment,
               std::chrono::milliseconds bound) {
    std::string what;
    for (const std::string& a : args)
        what += (what.empty() ? "" : " ") + a;
    return waitProgramBounded(spawnProgram(args, environment), bound, "\"" + what + "\"");
}

void printThreadStacks(pid_t pid) {
    std::fflush(stderr);
    if (!findInPath("gdb").empty()) {
        // gdb writes to the standard output, which the test run shows beside the error stream.
        int status = runBounded({"gdb", "-nx", "-batch", "-p", std::to_string(pid), "-ex", "info threads",
                                 "-ex", "thread apply all bt"},
                                inheritedEnvironment(), faultBound());
        // Any other status, such as -1 for a gdb that did not start or -2 for one that hit the
        // bound, leads on to the listing from /proc.
        if (status == 0)
            return;
    }
    // With the error code, a process that is already gone gives an empty listing instead of an
    // exception.
    std::error_code error;
    for (auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error))
        std::fprintf(stderr, "display test: thread %s (%s) waits in %s\n", task.path().filename().c_str(),
                     firstLine(task.path() / "comm").c_str(), firstLine(task.path() / "wchan").c_str());
}

}  // namespace display_test
