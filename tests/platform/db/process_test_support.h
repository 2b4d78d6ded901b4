#pragma once
// Children of the multi-process tests: forked, reporting through pipes, leaving with _exit so that
// they never run the parent's exit procedure on inherited work areas.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>

#include "platform/db/database.h"
#include "tests/platform/db/db_test_support.h"

namespace host::db::test {

class Pipe {
public:
    Pipe() { EXPECT_EQ(::pipe(fd_), 0); }
    ~Pipe() {
        closeRead();
        closeWrite();
    }
    void put(char c) { EXPECT_EQ(::write(fd_[1], &c, 1), 1); }
    // Like put, but a reader that is gone already (a child that finished its work) is no failure.
    // Nor does it end the test program: the kernel's SIGPIPE for that write is held back and taken.
    void putUnlessGone(char c) {
        sigset_t pipeSignal, before;
        sigemptyset(&pipeSignal);
        sigaddset(&pipeSignal, SIGPIPE);
        ::pthread_sigmask(SIG_BLOCK, &pipeSignal, &before);
        ssize_t n = ::write(fd_[1], &c, 1);
        int err = errno;
        if (n < 0 && err == EPIPE) {
            struct timespec none {};
            while (::sigtimedwait(&pipeSignal, nullptr, &none) < 0 && errno == EINTR) {
            }
        }
        ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
        EXPECT_TRUE(n == 1 || err == EPIPE);
    }
    // The next byte, or 0 when the writer is gone. Waited for in poll (waitUntilReadable).
    char get() {
        char c = 0;
        waitUntilReadable(fd_[0]);
        return ::read(fd_[0], &c, 1) == 1 ? c : 0;
    }
    void putLine(const std::string& line) {
        std::string l = line + "\n";
        EXPECT_EQ(::write(fd_[1], l.data(), l.size()), ssize_t(l.size()));
    }
    // The next line without its end, or nothing when the writer is gone; waited for in poll.
    std::optional<std::string> getLine() {
        std::string line;
        for (char c; waitUntilReadable(fd_[0]), ::read(fd_[0], &c, 1) == 1;) {
            if (c == '\n')
                return line;
            line += c;
        }
        return std::nullopt;
    }
    // Whether a byte waits to be read (or the writer is gone), without waiting.
    bool ready() {
        struct pollfd p {
            fd_[0], POLLIN, 0
        };
        return ::poll(&p, 1, 0) == 1;
    }
    // Whether a byte waits to be read (or the writer is gone) within the bound.
    bool readyWithin(int milliseconds) {
        struct pollfd p {
            fd_[0], POLLIN, 0
        };
        int n;
        while ((n = ::poll(&p, 1, milliseconds)) < 0 && errno == EINTR) {
        }
        return n == 1;
    }
    void closeRead() {
        if (fd_[0] >= 0)
            ::close(fd_[0]);
        fd_[0] = -1;
    }
    void closeWrite() {
        if (fd_[1] >= 0)
            ::close(fd_[1]);
        fd_[1] = -1;
    }

private:
    int fd_[2] = {-1, -1};
};

// Runs body in a child process; the child's exit status is 0 when body answers true.
template <class F>
inline pid_t spawn(F body) {
    pid_t pid = ::fork();
    if (pid == 0) {
        bool ok = false;
        try {
            selectFree();
            ok = body();
        } catch (...) {
        }
        ::_exit(ok ? 0 : 1);
    }
    return pid;
}

// Kills this process at the next unit's first write to an index, after the table's: its record is in
// the log, the table's incomplete mark set. The writes of the indexes before the table's, a station's
// first write taking the last close's record out of them, are no part of the unit.
inline void dieAtTheUnitsFirstIndexWrite() {
    setFaultInjector([tableWritten = false](const char* operation, const std::string& file) mutable {
        if (std::string(operation) != "write")
            return true;
        tableWritten = tableWritten || file.ends_with(".dbf");
        if (tableWritten && file.ends_with(".ntx"))
            ::raise(SIGKILL);
        return true;
    });
}

// Kills this process at the table's first write after the log's: a unit's record is in the log,
// synced, and nothing of it in the table; the header still names the unit before.
inline void dieAtTheFirstTableWriteAfterTheLogs() {
    setFaultInjector([logged = false](const char* operation, const std::string& file) mutable {
        logged = logged || (std::string(operation) == "write" && file.ends_with("-log"));
        if (logged && std::string(operation) == "write" && file.ends_with(".dbf"))
            ::raise(SIGKILL);
        return true;
    });
}

// Changes the open table's first record (its field NAME) to name and dies at the unit's first write
// to an index.
inline void dieInAChange(const char* name) {
    if (!area().goTop() || !area().lockRecord(1) || !area().fieldPut("NAME", Value(name)))
        return;
    dieAtTheUnitsFirstIndexWrite();
    area().commit();
}

// In a child the test stops (SIGSTOP, as by Ctrl+Z or a debugger): puts it in a process group of its
// own. A stopped child in the test's own group is sent SIGHUP, which ends it, and SIGCONT by the
// kernel once that group is orphaned, which happens whenever the process that tied it to its session
// ends (a shell that started the test in the background and went on). Alone in its group, whose tie
// is the test itself, the child is orphaned only when the test has ended: then the same signals
// clear away a station left stopped. False where the child could not leave.
inline bool leaveTheTestsProcessGroup() {
    return ::setpgid(0, 0) == 0;
}

inline int exitStatus(pid_t pid) {
    int status = waitForChild(pid);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Another process holding a lock of `type` on `length` bytes of the file from `start`, through a
// description opened with `flags`, until the end of its scope: a station of another build, or a
// reader of the table.
class LockHolder {
public:
    LockHolder(const std::string& file, int flags, short type, uint64_t start, uint64_t length) {
        pid_ = spawn([&] {
            int fd = ::open(file.c_str(), flags | O_CLOEXEC);
            struct flock fl {};
            fl.l_type = type;
            fl.l_whence = SEEK_SET;
            fl.l_start = off_t(start);
            fl.l_len = off_t(length);
            bool held = fd >= 0 && ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
            held_.put(held ? 'y' : 'n');
            release_.get();
            return held;
        });
        held = held_.get() == 'y';
    }
    ~LockHolder() {
        release_.put('x');
        exitStatus(pid_);
    }
    bool held = false;

private:
    Pipe held_;
    Pipe release_;
    pid_t pid_ = -1;
};

}  // namespace host::db::test
