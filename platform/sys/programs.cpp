/*
 * Finds executable files and starts them without waiting for them to end. findProgram answers a
 * path that startFile takes unchanged, while start converts its name and arguments first and then
 * goes through startFile too. Each successful start leaves a detached thread that waits for that
 * one child.
 */
#include "platform/sys/programs.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <thread>

#include "platform/core/cp850.h"
#include "platform/sys/file_names.h"

extern char** environ;

namespace host::programs {

namespace {

bool isExecutablePath(const std::string& path) {
    struct stat st;
    // stat follows symbolic links, so a link to a regular file counts. The file type is tested as
    // well because a directory can also pass the X_OK check.
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

bool isExecutableFile(std::string_view name) {
    return isExecutablePath(files::osPath(name));
}

std::string findProgram(std::string_view name) {
    if (name.find_first_of("/\\") != std::string_view::npos) {
        std::string path = files::osPath(name);
        return isExecutablePath(path) ? path : std::string();
    }
    // A bare name is a command's name, not a file of the current directory to be matched by case.
    std::string command = cp850::toUtf8(name);
    if (command.empty())
        return {};
    const char* variable = std::getenv("PATH");
    std::string folders = variable ? variable : "/usr/local/bin:/usr/bin:/bin";
    // With PATH "/bin::/opt" the folders are "/bin", "" and "/opt". The "<=" lets a trailing
    // colon, or an empty PATH, yield one last empty entry; min turns npos into the string's end,
    // after which start passes the size and the loop stops.
    for (std::size_t start = 0; start <= folders.size();) {
        std::size_t end = std::min(folders.find(':', start), folders.size());
        std::string folder = folders.substr(start, end - start);
        std::string candidate = (folder.empty() ? std::string(".") : folder) + "/" + command;
        if (isExecutablePath(candidate))
            return candidate;
        start = end + 1;
    }
    return {};
}

int startFile(const std::string& path, const std::vector<std::string>& arguments) {
    std::vector<std::string> texts{path};
    texts.insert(texts.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // The pointers lead into texts, so it must be complete before this loop: a later insertion
    // could move the strings.
    for (std::string& t : texts)
        argv.push_back(t.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (int error = ::posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv.data(), environ); error != 0)
        return error;
    // The thread outlives this call, so it captures pid by value.
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return 0;
}

bool start(std::string_view name, const std::vector<std::string>& arguments) {
    std::string path = files::osPath(name);
    if (path.empty())
        return false;
    std::vector<std::string> texts;
    for (const std::string& a : arguments)
        texts.push_back(cp850::toUtf8(a));
    return startFile(path, texts) == 0;
}

}  // namespace host::programs
