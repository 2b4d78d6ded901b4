#pragma once
// A station in a process of its own that has a table alone and is then stopped, as by Ctrl+Z or a
// debugger: the kernel's call to give the table up goes unanswered until it is resumed.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <fstream>
#include <string>

#include "tests/platform/db/process_test_support.h"

namespace host::db::test {

class StoppedStation {
public:
    // `opens` runs in the station and answers whether it opened the table `file` (and took what it
    // holds). A file system that gives no leases lets the station end at once: leased() is false.
    template <class F>
    StoppedStation(const std::string& file, F opens) {
        pid_ = spawn([&] {
            ready_.closeRead();
            end_.closeWrite();
            if (!leaveTheTestsProcessGroup() || !opens())
                return false;
            ready_.put('R');
            return end_.get() == 'E';
        });
        ready_.closeWrite();
        end_.closeRead();
        EXPECT_EQ(ready_.get(), 'R') << "the station did not open " << file;
        leased_ = leaseListed(file);
        if (!leased_) {
            end();
            return;
        }
        EXPECT_EQ(::kill(pid_, SIGSTOP), 0);
        int status = 0;
        EXPECT_EQ(::waitpid(pid_, &status, WUNTRACED), pid_);
        EXPECT_TRUE(WIFSTOPPED(status));
    }
    StoppedStation(const StoppedStation&) = delete;
    StoppedStation& operator=(const StoppedStation&) = delete;
    // A case that stopped early leaves no station stopped behind it.
    ~StoppedStation() {
        if (pid_ > 0) {
            resume();
            end();
        }
    }

    pid_t pid() const { return pid_; }
    bool leased() const { return leased_; }
    void resume() { EXPECT_EQ(::kill(pid_, SIGCONT), 0); }
    // Lets the resumed station close its table and end; answers its exit status.
    int end() {
        end_.putUnlessGone('E');
        int status = exitStatus(pid_);
        pid_ = 0;
        return status;
    }

private:
    static bool leaseListed(const std::string& file) {
        struct stat st {};
        if (::stat(file.c_str(), &st) != 0)
            return false;
        std::ifstream locks("/proc/locks");
        for (std::string line; std::getline(locks, line);)
            if (line.find("LEASE") != std::string::npos &&
                line.find(":" + std::to_string(st.st_ino) + " ") != std::string::npos)
                return true;
        return false;
    }

    Pipe ready_, end_;
    pid_t pid_ = 0;
    bool leased_ = false;
};

}  // namespace host::db::test
