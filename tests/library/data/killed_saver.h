#pragma once
// The saving process of a crash test: the test runs its own program again, only the saver test,
// with the data folder and the file operation of the save to die at (0: none) in its environment.
// The saver saves with a fault seam that kills it at that operation; when it lives, it writes how
// many operations the save took to the file "ops" of the data folder.

#include <signal.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/core/settings.h"
#include "platform/db/db_file.h"
#include "tests/platform/db/db_test_support.h"
#include "tests/platform/sys/self_run.h"

namespace killed_saver {

inline constexpr const char* kDirVariable = "VOROVOZ_TEST_SAVE_DIR";
inline constexpr const char* kKillVariable = "VOROVOZ_TEST_SAVE_KILL_AT";

// Runs the test `saverTest` as the saver on the files of `dir`; answers its wait status.
inline int run(const std::string& saverTest, const std::string& dir, int killAt) {
    pid_t pid = testing_process::startSelf(
        saverTest,
        {std::string(kDirVariable) + "=" + dir, std::string(kKillVariable) + "=" + std::to_string(killAt)});
    return host::db::test::waitForChild(pid);
}

// The number of file operations the save took, as a saver that lived wrote it into `dir`.
inline int operations(const std::string& dir) {
    int count = 0;
    std::ifstream(dir + "/ops") >> count;
    return count;
}

// In the saver: the operation to die at, -1 when the test runs as itself. The data folder becomes the
// default path, and the fixture's own folder `ownDir` goes now: a killed saver never reaches its
// tear-down.
inline int enter(const std::string& ownDir) {
    const char* data = std::getenv(kDirVariable);
    if (!data)
        return -1;
    std::filesystem::remove_all(ownDir);
    host::settings::setDefaultPath(data);
    return std::atoi(std::getenv(kKillVariable));
}

// Runs the save, the process killed at file operation killAt (0: never), and writes the count of
// operations; answers the save's answer.
inline bool save(int killAt, const std::function<bool()>& save) {
    int seen = 0;
    host::db::setFaultInjector([&seen, killAt](const char*, const std::string&) {
        if (++seen == killAt)
            ::raise(SIGKILL);
        return true;
    });
    bool saved = save();
    host::db::setFaultInjector({});
    std::ofstream(std::string(std::getenv(kDirVariable)) + "/ops") << seen;
    return saved;
}

}  // namespace killed_saver
