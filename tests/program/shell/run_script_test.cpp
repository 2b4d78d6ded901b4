// ./run.sh and ./test.sh in a copy of the project whose installer, build and test tools and program
// only note how they were called: the parallelism by -j and JOBS, the preset, the program's
// arguments, and the data directory and settings run.sh makes when there are none.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/sys/program_run.h"
#include "tests/platform/sys/scratch_dir.h"

namespace {

// Runs the shell scripts themselves, copied into a scratch directory, and judges them by exit
// status, error text and the logs their stubbed tools leave behind. SetUp lays out copies and
// stubs anew for each test; the test then walks a table of cases, clearing the logs, running bash
// under a controlled environment and comparing what read returns. The cases of one test share the
// directory, so files other than the cleared logs carry over from one run to the next.
class RunScriptTest : public ::testing::Test {
protected:
    testing_files::ScratchDir scratch{"vorovoz-run"};
    // Members are initialised in the order of declaration, so this must stay below scratch.
    std::string dir = scratch.path();

    void SetUp() override {
        // copy_file creates no directories, so the target folder has to exist first.
        std::filesystem::create_directories(dir + "/scripts");
        for (const char* file : {"run.sh", "test.sh", "scripts/build-jobs.sh"})
            std::filesystem::copy_file(std::string(TEST_SOURCE_DIR) + "/../../../" + file, dir + "/" + file);
        script("scripts/install-deps.sh", "exit 0");
        // The build and test tools note the jobs of the build and the tests; the machine has four cores.
        script("bin/cmake",
               R"(case " $* " in *" --build "*) echo "$*" > "$(dirname "$0")/../build.log";; esac)");
        // The log's place is derived from $0, the stub's own path, one level above bin. The >
        // keeps just the last call, its arguments joined by single blanks.
        script("bin/ctest", R"(echo "$*" > "$(dirname "$0")/../ctest.log")");
        script("bin/nproc", "echo 4");
        // Three levels up from build/default/program is the scratch directory again, where read
        // looks.
        script("build/default/program/vorovoz", R"(echo "$*" > "$(dirname "$0")/../../../program.log")");
    }

    // The temporary stream is closed at the end of its statement, so the script is complete before
    // it is made executable and run.
    void script(const std::string& name, const std::string& body) {
        std::filesystem::create_directories(std::filesystem::path(dir + "/" + name).parent_path());
        std::ofstream(dir + "/" + name) << "#!/bin/sh\n" << body << "\n";
        ::chmod((dir + "/" + name).c_str(), 0755);
    }
    // Drops the last character, the newline echo writes: "-j 4\n" gives "-j 4". A missing or empty
    // file gives "", and so does a lone newline, the log of a call without arguments.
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
    // -j wins over JOBS (3 and -j 2 give 2), and either is capped by the four cores nproc reports
    // (16 gives 4). Arguments after the job count go on to the program.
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
        // A log left by the previous case would otherwise pass for one of this run.
        std::filesystem::remove(dir + "/build.log");
        std::filesystem::remove(dir + "/program.log");
        // A JOBS inherited from the caller is taken out, and bin comes first in PATH so that the
        // stubs hide the installed tools.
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
        // Just this part of the call is compared; the arguments before --target are left open.
        EXPECT_NE(build.find("--target vorovoz " + c.buildJobs), std::string::npos) << build;
        EXPECT_EQ(read("program.log"), c.programArgs);
    }
    // Without settings it made the program's default data directory and settings naming it.
    EXPECT_TRUE(std::filesystem::is_directory(dir + "/data"));
    // The final \r stays because read takes off the \n alone. Checked after all cases, this also
    // shows that later runs left the settings unchanged.
    EXPECT_EQ(read("VOROVOZ.INI"), "[DATA]\r\nDBF=./data\r");
}

TEST_F(RunScriptTest, TheTestsBuildAndRunWithAsManyJobsAsAskedAtMostOnePerCore) {
    struct Case {
        const char* jobsSetting;  // JOBS in the environment, "" for none
        std::vector<std::string> args;
        int status;
        std::string build;  // how the build and ctest were called; "" when neither ran
        std::string tests;
    };
    // The one argument besides -j is the preset, "default" when absent, and it must reach both
    // tools. A -j without a number is refused like a wrong one.
    const Case cases[] = {
        {"", {}, 0, "--build --preset default -j 4", "--preset default -j 4 --timeout 300"},
        {"", {"asan"}, 0, "--build --preset asan -j 4", "--preset asan -j 4 --timeout 300"},
        {"", {"-j", "3", "asan"}, 0, "--build --preset asan -j 3", "--preset asan -j 3 --timeout 300"},
        {"", {"-j2"}, 0, "--build --preset default -j 2", "--preset default -j 2 --timeout 300"},
        {"2", {"tsan"}, 0, "--build --preset tsan -j 2", "--preset tsan -j 2 --timeout 300"},
        {"16", {}, 0, "--build --preset default -j 4", "--preset default -j 4 --timeout 300"},
        {"", {"-j", "viele"}, 2, "", ""},
        {"", {"-j"}, 2, "", ""},
        {"0", {}, 2, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("JOBS=") + c.jobsSetting + " " + testing::PrintToString(c.args));
        std::filesystem::remove(dir + "/build.log");
        std::filesystem::remove(dir + "/ctest.log");
        std::vector<std::string> command{"env", "-u", "JOBS", "PATH=" + dir + "/bin:/usr/bin:/bin"};
        if (*c.jobsSetting)
            command.push_back(std::string("JOBS=") + c.jobsSetting);
        command.push_back("bash");
        command.push_back(dir + "/test.sh");
        command.insert(command.end(), c.args.begin(), c.args.end());
        host::ProgramResult r = host::runProgram(command);
        EXPECT_EQ(r.exitCode, c.status) << r.errors;
        // A refused job count must stop the script before either tool is called, with a message on
        // the error stream that names the script.
        if (c.build.empty()) {
            EXPECT_FALSE(std::filesystem::exists(dir + "/build.log"));
            EXPECT_FALSE(std::filesystem::exists(dir + "/ctest.log"));
            EXPECT_NE(r.errors.find("test.sh: "), std::string::npos) << r.errors;
            continue;
        }
        // Both calls are compared whole, so an argument added to either in test.sh needs the table
        // changed too.
        EXPECT_EQ(read("build.log"), c.build);
        EXPECT_EQ(read("ctest.log"), c.tests);
    }
}

}  // namespace
