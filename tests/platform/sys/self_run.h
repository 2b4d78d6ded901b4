#pragma once
// Runs this test program again as a second process that plays one part of a test (a station, a
// writer to be killed), told what to do through its environment.

#include <gtest/gtest.h>
#include <spawn.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace testing_process {

// The strings as an exec call takes them: pointers into them, a null pointer last.
inline std::vector<char*> nullEnded(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (auto& s : strings)
        pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Starts this test program running only the test `filter`, with this process's environment and the
// settings `extra` ("NAME=value") added; answers the child's process id.
inline pid_t startSelf(const std::string& filter, const std::vector<std::string>& extra) {
    std::string self = std::filesystem::read_symlink("/proc/self/exe");
    std::vector<std::string> args{self, "--gtest_filter=" + filter};
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        env.emplace_back(*e);
    env.insert(env.end(), extra.begin(), extra.end());
    std::vector<char*> argv = nullEnded(args), envp = nullEnded(env);
    pid_t pid = 0;
    EXPECT_EQ(::posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv.data(), envp.data()), 0);
    return pid;
}

}  // namespace testing_process
