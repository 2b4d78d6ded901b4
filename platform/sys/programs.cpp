#include "platform/sys/programs.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "platform/core/cp850.h"
#include "platform/sys/file_names.h"

extern char** environ;

namespace host::programs {

bool isExecutableFile(std::string_view name) {
    std::string path = files::osPath(name);
    struct stat st;
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

bool start(std::string_view name, const std::vector<std::string>& arguments) {
    std::string path = files::osPath(name);
    if (path.empty())
        return false;
    std::vector<std::string> texts{path};
    for (const std::string& a : arguments)
        texts.push_back(cp850::toUtf8(a));
    std::vector<char*> argv;
    for (std::string& t : texts)
        argv.push_back(t.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (::posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

}  // namespace host::programs
