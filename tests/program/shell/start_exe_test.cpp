// Starting external programs: only executable files, with an argument vector and no shell.

#include "program/shell/start_exe.h"
#include "tests/platform/sys/scratch_dir.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

namespace vorovoz {
namespace {

class StartExeTest : public ::testing::Test {
protected:
    testing_files::ScratchDir scratch{"vorovoz-startexe"};
    std::string dir = scratch.path();
    std::string fifo = dir + "/said";

    StartExeTest() { ::mkfifo(fifo.c_str(), 0600); }

    // A program that reports its argument count and arguments through the fifo.
    std::string program(const std::string& name, mode_t mode) {
        std::string p = dir + "/" + name;
        std::ofstream(p) << "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > '" << fifo << "'\n";
        ::chmod(p.c_str(), mode);
        return p;
    }

    // What the first program to open the fifo wrote; blocks until one has written and closed it.
    std::string heard() {
        int fd = ::open(fifo.c_str(), O_RDONLY);
        std::string out;
        char buffer[256];
        ssize_t n;
        while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
            out.append(buffer, size_t(n));
        ::close(fd);
        return out;
    }
};

TEST_F(StartExeTest, StartsOnlyAnExecutableFileWithItsArgumentUnchanged) {
    // None of these may start; if one did, it would be heard first instead of the last call.
    STARTEXE("x", program("plain.exe", 0644));
    STARTEXE("x", dir);
    STARTEXE("x", dir + "/missing.exe");
    STARTEXE("x", "");
    STARTEXE("a b; touch " + dir + "/pwned $(id)", program("tool", 0755));
    EXPECT_EQ(heard(), "1|a b; touch " + dir + "/pwned $(id)|");
    EXPECT_FALSE(std::filesystem::exists(dir + "/pwned"));
}

TEST_F(StartExeTest, AnEmptyArgumentIsLeftOut) {
    STARTEXE("", program("CALC.EXE", 0755));
    EXPECT_EQ(heard(), "0|");
    STARTEXE(".", program("explorer", 0700));
    EXPECT_EQ(heard(), "1|.|");
}

}  // namespace
}  // namespace vorovoz
