#pragma once
// Runs a test whose point is a file's permissions as a user they bind. The superuser reads and
// writes every file whatever its permissions say, and CI runs as the superuser: there the calling
// test runs again in a child process of the unprivileged user "nobody" (through setpriv, with an
// argument vector), and this process checks the child's result.

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace testing_files {

// True: the caller goes on with the test's body (it does not run as the superuser). False: the
// body has run as "nobody" in a child process, its result is recorded, and the caller returns.
inline bool asUnprivilegedUser() {
    if (::geteuid() != 0)
        return true;
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::vector<std::string> args = {
        "/usr/bin/setpriv",
        "--reuid=65534",
        "--regid=65534",
        "--clear-groups",
        std::filesystem::read_symlink("/proc/self/exe").string(),
        std::string("--gtest_filter=") + info->test_suite_name() + "." + info->name()};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        ADD_FAILURE() << "setpriv could not be started";
        return false;
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the test failed as an unprivileged user";
    return false;
}

}  // namespace testing_files
