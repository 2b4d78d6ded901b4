#pragma once
// Another station for the delete cascades' tests: a process of its own that holds one record's
// lock of a table (or only has the table open) until it is killed, and a question to a process of
// its own whether a record can be locked now. Records are locked as the engine locks them, one byte at 1,000,000,000 plus the
// record number.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <utility>

#include "platform/sys/program_run.h"
#include "tests/platform/child_programs.h"

// A process of its own that holds the lock of one record of a table until it is killed.
class LockHolder {
public:
    LockHolder(const std::string& table, int recno) : LockHolder(table, 1000000000L + recno, false) {}
    // A station that has the table open and holds none of its records: the shared lock of the byte
    // every opener holds while it has the table open (the engine's presence lock).
    static LockHolder openStation(const std::string& table, long presenceByte) {
        return LockHolder(table, presenceByte, true);
    }
    LockHolder(LockHolder&& other) noexcept : pid_(std::exchange(other.pid_, 0)) {}
    LockHolder& operator=(LockHolder&&) = delete;
    ~LockHolder() { kill(); }
    // SIGKILL: the process dies, and the system drops its lock.
    void kill() {
        if (pid_ <= 0)
            return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = 0;
    }

private:
    LockHolder(const std::string& table, long offset, bool shared) {
        int ready[2];
        EXPECT_EQ(::pipe(ready), 0);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(ready[1], 1);
            ::close(ready[0]);
            std::string at = std::to_string(offset);
            ::execlp("python3", "python3", "-c",
                     "import fcntl, os, sys, time\n"
                     "fd = os.open(sys.argv[1], os.O_RDWR)\n"
                     "kind = fcntl.LOCK_SH if sys.argv[3] == 'shared' else fcntl.LOCK_EX\n"
                     "fcntl.lockf(fd, kind | fcntl.LOCK_NB, 1, int(sys.argv[2]))\n"
                     "os.write(1, b'ready')\n"
                     "time.sleep(3600)\n",
                     table.c_str(), at.c_str(), shared ? "shared" : "exclusive", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(ready[1]);
        // Waited for in poll: this process may hold the table's lease, whose break the holder's open
        // waits for (child_programs::waitUntilReadable).
        child_programs::waitUntilReadable(ready[0]);
        // One write of the five bytes: the holder writes nothing after it, so closing the pipe
        // once they are read cannot end the holder, and its lock with it, on a broken pipe.
        char buffer[8] = {};
        EXPECT_EQ(::read(ready[0], buffer, 5), 5) << "the lock holder did not start";
        ::close(ready[0]);
    }

    pid_t pid_ = 0;
};

// Whether a process of its own can lock the record now.
inline bool lockableFromOutside(const std::string& table, int recno) {
    return host::runProgram({"python3", "-c",
                             "import fcntl, os, sys\n"
                             "fd = os.open(sys.argv[1], os.O_RDWR)\n"
                             "fcntl.lockf(fd, fcntl.LOCK_EX | fcntl.LOCK_NB, 1, int(sys.argv[2]))\n",
                             table, std::to_string(1000000000L + recno)})
               .exitCode == 0;
}
