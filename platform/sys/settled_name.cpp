#include "platform/sys/settled_name.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <random>

namespace host::files {

namespace {

// A name nobody has given in the folder nor asked for before: only a look-up the folder's cache of
// names cannot answer goes to the folder itself and waits for it.
std::string unusedName() {
    static std::atomic<unsigned long> count{0};
    thread_local std::mt19937_64 rng{std::random_device{}()};
    return ".settle-" + std::to_string(::getpid()) + "-" + std::to_string(++count) + "-" +
           std::to_string(rng());
}

std::string lastComponent(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

bool settledOnName(int fd, int at, const std::string& name) {
    size_t slash = name.find_last_of('/');
    std::string probe = slash == std::string::npos ? unusedName() : name.substr(0, slash + 1) + unusedName();
    struct stat st;
    ::fstatat(at, probe.c_str(), &st, AT_SYMLINK_NOFOLLOW);

    // The system names an open file by the entry it was opened through, with " (deleted)" after it
    // once that is removed.
    std::string self = "/proc/self/fd/" + std::to_string(fd);
    char target[PATH_MAX + 16];
    ssize_t length = ::readlink(self.c_str(), target, sizeof target - 1);
    if (length < 0)
        return false;
    std::string reached(target, size_t(length));
    if (lastComponent(reached) != lastComponent(name)) {
        errno = ESTALE;
        return false;
    }
    return true;
}

}  // namespace host::files
