#pragma once
// Access control lists laid and read back by the system's own tools, setfacl and getfacl (the
// Debian package acl), started with an argument vector.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace access_lists {

// What the program wrote to its standard output; a program that cannot be started or fails fails
// the test and answers "".
inline std::string outputOf(std::vector<std::string> argv) {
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
        std::vector<char*> args;
        for (std::string& a : argv)
            args.push_back(a.data());
        args.push_back(nullptr);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    ::close(out[1]);
    std::string output;
    char buffer[4096];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) != 0;)
        if (n > 0)
            output.append(buffer, size_t(n));
    ::close(out[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        ADD_FAILURE() << argv[0] << " failed with status " << status;
        return {};
    }
    return output;
}

// Gives file the list, in setfacl's words ("u::rw-,u:61004:rw-,g::r--,m::rw-,o::---").
inline void setAccessList(const std::string& file, const std::string& list) {
    outputOf({"setfacl", "--set", list, file});
}

// The file's list as getfacl gives it, without the owner's and group's names.
inline std::string accessListOf(const std::string& file) {
    return outputOf({"getfacl", "--omit-header", "--numeric", "--absolute-names", file});
}

}  // namespace access_lists
