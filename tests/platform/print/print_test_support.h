#pragma once
// A print system of our own for the printing tests: lpstat and lp are small scripts in a private
// directory put first on PATH, so the platform starts them as it starts the real ones (argument
// vector, no shell). lp keeps a copy of every file handed to it and its argument vector, one
// argument per line.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/sys/program_run.h"

namespace host::testing {

class FakePrintSystem {
public:
    FakePrintSystem() {
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        dir_ = std::filesystem::path(TEST_BINARY_DIR) / ("print_system_" + name);
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_ / "bin");
        const char* path = std::getenv("PATH");
        oldPath_ = path ? path : "";
        setenv("PATH", ((dir_ / "bin").string() + ":" + oldPath_).c_str(), 1);
        setPrinters({}, "");
        setLp(0, "");
    }
    ~FakePrintSystem() { setenv("PATH", oldPath_.c_str(), 1); }

    // lpstat -e lists `printers`; lpstat -d names `defaultName` ("" : none).
    void setPrinters(const std::vector<std::string>& printers, const std::string& defaultName) {
        std::string list;
        for (auto& p : printers)
            list += p + "\n";
        script("lpstat",
               "if [ \"$1\" = -e ]; then printf '%s' '" + list + "'; exit 0; fi\n" +
                   (defaultName.empty() ? std::string("echo 'no system default destination'\n")
                                        : "echo 'system default destination: " + defaultName + "'\n"));
    }
    // The print system is not running: lpstat fails.
    void stop() { script("lpstat", "echo 'lpstat: Scheduler is not running.' >&2\nexit 1\n"); }
    // lp exits with `code`, writing `message` to stderr.
    void setLp(int code, const std::string& message) {
        auto log = (dir_ / "lp.args").string();
        auto copy = (dir_ / "lp.pdf").string();
        script("lp", "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + log + "'\n" +
                         "for a in \"$@\"; do last=\"$a\"; done\ncp \"$last\" '" + copy + "'\n" +
                         (message.empty() ? "" : "echo '" + message + "' >&2\n") + "exit " +
                         std::to_string(code) + "\n");
    }
    // The argument vector of the last lp call (without the program name), or nothing.
    std::vector<std::string> lpArguments() const {
        std::vector<std::string> args;
        std::ifstream in(dir_ / "lp.args");
        for (std::string line; std::getline(in, line);)
            args.push_back(line);
        return args;
    }
    std::string lpCopy() const { return (dir_ / "lp.pdf").string(); }
    const std::filesystem::path& dir() const { return dir_; }

private:
    void script(const std::string& name, const std::string& body) {
        auto file = dir_ / "bin" / name;
        std::ofstream(file) << "#!/bin/sh\n" << body;
        std::filesystem::permissions(file, std::filesystem::perms::owner_all);
    }

    std::filesystem::path dir_;
    std::string oldPath_;
};

// Runs a poppler tool (pdftotext, pdfinfo) with an argument vector; its output, or why it failed.
inline std::string poppler(std::vector<std::string> args) {
    ProgramResult r = runProgram(args);
    if (r.exitCode != 0)
        return args[0] + " failed: " + r.errors;
    return r.output;
}

// The value pdfinfo gives for a field ("Pages", "Page size").
inline std::string pdfInfo(const std::string& pdf, const std::string& field) {
    std::string info = poppler({"pdfinfo", pdf});
    auto at = info.find(field + ":");
    if (at == std::string::npos)
        return {};
    auto start = info.find_first_not_of(' ', at + field.size() + 1);
    return info.substr(start, info.find('\n', start) - start);
}

}  // namespace host::testing
