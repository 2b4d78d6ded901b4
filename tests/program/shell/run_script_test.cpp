// ./run.sh in a copy of the project whose installer, build tool and program only note how they
// were called: the build's parallelism by -j and JOBS, the program's arguments, and the data
// directory and settings it makes when there are none.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/sys/program_run.h"
#include "tests/platform/sys/scratch_dir.h"

namespace {

class RunScriptTest : public ::testing::Test {
protected:
    testing_files::ScratchDir scratch{"vorovoz-run"};
    std::string dir = scratch.path();

    void SetUp() override {
        std::filesystem::copy_file(std::string(TEST_SOURCE_DIR) + "/../../../run.sh", dir + "/run.sh");
        script("scripts/install-deps.sh", "exit 0");
        // The build tool notes the jobs of the build; the machine has four cores.
        script("bin/cmake",
               R"(case " $* " in *" --build "*) echo "$*" > "$(dirname "$0")/../build.log";; esac)");
        script("bin/nproc", "echo 4");
        script("build/default/program/vorovoz", R"(echo "$*" > "$(dirname "$0")/../../../program.log")");
    }

    void script(const std::string& name, const std::string& body) {
        std::filesystem::create_directories(std::filesystem::path(dir + "/" + name).parent_path());
        std::ofstream(dir + "/" + name) << "#!/bin/sh\n" << body << "\n";
        ::chmod((dir + "/" + name).c_str(), 0755);
    }
    std::string read(const std::string& name) const {
        std::ifstream in(dir + "/" + name);
        std::string text((std::istreambuf_iterator<char>(in)), {});
        return text.empty() ? text : text.substr(0, text.size() - 1);
    }
};

TEST_F(RunScriptTest, TheBuildRunsAsManyJobsAsAskedAtMostOnePerCore) {
    struct Case {
        const char* jobsSetting;  // JOBS in the environment, "" for none
        std::vector<std::string> args;
        int status;
        std::string buildJobs;  // "" when no build ran
        std::string programArgs;
    };
    const Case cases[] = {
        {"", {}, 0, "-j 4", ""},
        {"", {"-j", "2"}, 0, "-j 2", ""},
        {"", {"-j1", "--help"}, 0, "-j 1", "--help"},
        {"3", {}, 0, "-j 3", ""},
        {"3", {"-j", "2"}, 0, "-j 2", ""},
        {"16", {}, 0, "-j 4", ""},
        {"", {"-j", "viele"}, 2, "", ""},
        {"0", {}, 2, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("JOBS=") + c.jobsSetting + " " + testing::PrintToString(c.args));
        std::filesystem::remove(dir + "/build.log");
        std::filesystem::remove(dir + "/program.log");
        std::vector<std::string> command{"env", "-u", "JOBS", "PATH=" + dir + "/bin:/usr/bin:/bin"};
        if (*c.jobsSetting)
            command.push_back(std::string("JOBS=") + c.jobsSetting);
        command.push_back("bash");
        command.push_back(dir + "/run.sh");
        command.insert(command.end(), c.args.begin(), c.args.end());
        host::ProgramResult r = host::runProgram(command);
        EXPECT_EQ(r.exitCode, c.status) << r.errors;
        if (c.buildJobs.empty()) {
            EXPECT_FALSE(std::filesystem::exists(dir + "/build.log"));
            EXPECT_NE(r.errors.find("run.sh: "), std::string::npos) << r.errors;
            continue;
        }
        std::string build = read("build.log");
        EXPECT_NE(build.find("--target vorovoz " + c.buildJobs), std::string::npos) << build;
        EXPECT_EQ(read("program.log"), c.programArgs);
    }
    // Without settings it made the program's default data directory and settings naming it.
    EXPECT_TRUE(std::filesystem::is_directory(dir + "/data"));
    EXPECT_EQ(read("VOROVOZ.INI"), "[DATA]\r\nDBF=./data\r");
}

}  // namespace
