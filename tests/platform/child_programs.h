#pragma once
// Child processes of the tests, waited for in poll: a test process may be a station holding a
// table's lease, whose break it must answer at once as the program does from its event loop's poll;
// a thread sanitizer's runtime holds a signal's handler back while the thread waits in read or
// waitpid (until the call returns), but runs it at once while it waits in poll.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

namespace child_programs {

// Waits until fd can be read without waiting (or its other end is gone).
inline void waitUntilReadable(int fd) {
    struct pollfd p {
        fd, POLLIN, 0
    };
    while (::poll(&p, 1, -1) < 0 && errno == EINTR) {
    }
}

// Waits for a child to end and answers its wait status; the wait itself in poll (waitUntilReadable).
// A signal may interrupt the wait (the engine's lock-wait timer): wait on.
inline int waitForChild(pid_t pid) {
    int ended = int(::syscall(SYS_pidfd_open, pid, 0));
    if (ended >= 0) {
        waitUntilReadable(ended);
        ::close(ended);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

// In a forked child: becomes the program the argument vector names (no shell), else leaves with 127.
[[noreturn]] inline void execOrLeave(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
    ::_exit(127);
}

// Whether a program given by its argument vector (no shell) ran and succeeded, its output dropped.
inline bool succeeds(const std::vector<std::string>& argv) {
    pid_t pid = ::fork();
    if (pid == 0) {
        int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        ::dup2(null, 1);
        ::dup2(null, 2);
        execOrLeave(argv);
    }
    if (pid < 0)
        return false;
    int status = waitForChild(pid);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Runs a program with an argument vector (no shell) and answers what it wrote to stdout, waited for
// in poll (waitUntilReadable); a start failure or a non-zero exit status fails the test and answers "".
inline std::string runProgram(const std::vector<std::string>& argv) {
    int out[2];
    if (::pipe(out) != 0) {
        ADD_FAILURE() << "pipe";
        return {};
    }
    pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], 1);
        ::close(out[0]);
        ::close(out[1]);
        execOrLeave(argv);
    }
    ::close(out[1]);
    std::string output;
    char buf[4096];
    for (ssize_t n; waitUntilReadable(out[0]), (n = ::read(out[0], buf, sizeof buf)) > 0;)
        output.append(buf, size_t(n));
    ::close(out[0]);
    int status = waitForChild(pid);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        ADD_FAILURE() << argv[0] << " failed with status " << status << "; output:\n" << output;
        return {};
    }
    return output;
}

}  // namespace child_programs
