#include "platform/db/file_facts.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <sys/vfs.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <unordered_map>

namespace host::db {

namespace {

constexpr int64_t kSecond = 1'000'000'000;

// Where coarse time stamps are simulated: their granule, and the moment the first starts; a granule
// of 0 when they are not.
std::atomic<int64_t> simulatedGranule{0};
std::atomic<int64_t> granulesFrom{0};

int64_t nanoseconds(const struct statx_timestamp& t) {
    int64_t at = int64_t(t.tv_sec) * kSecond + t.tv_nsec;
    if (int64_t g = simulatedGranule.load(std::memory_order_relaxed); g != 0) {
        int64_t from = granulesFrom.load(std::memory_order_relaxed);
        at -= ((at - from) % g + g) % g;
    }
    return at;
}

FileFacts factsFrom(int dirFd, const char* path, int flags) {
    struct statx sx {};
    if (::statx(dirFd, path, flags, STATX_INO | STATX_SIZE | STATX_CTIME, &sx) != 0 ||
        (sx.stx_mask & (STATX_INO | STATX_CTIME)) != (STATX_INO | STATX_CTIME))
        return {};
    return {uint64_t(sx.stx_ino), uint64_t(sx.stx_size), nanoseconds(sx.stx_ctime)};
}

// Linux 6.13 gave ext4, xfs, btrfs and tmpfs multigrain change times.
bool kernelKeepsMultigrainTimes() {
    static const bool keeps = [] {
        struct utsname u {};
        int major = 0;
        int minor = 0;
        return ::uname(&u) == 0 && std::sscanf(u.release, "%d.%d", &major, &minor) == 2 &&
               (major > 6 || (major == 6 && minor >= 13));
    }();
    return keeps;
}

// The type of the file system a mount shows (/proc/self/mountinfo: "ext4", "xfs", ...); "" when
// the mount is not found. ext2 and ext4 share a magic number, and only ext4 keeps multigrain times.
std::string mountType(uint64_t mountId) {
    std::ifstream in("/proc/self/mountinfo");
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        uint64_t id = 0;
        if (!(fields >> id) || id != mountId)
            continue;
        size_t dash = line.find(" - ");
        if (dash == std::string::npos)
            return {};
        std::istringstream rest(line.substr(dash + 3));
        std::string type;
        rest >> type;
        return type;
    }
    return {};
}

bool keepsMultigrainTimes(int fd) {
    if (!kernelKeepsMultigrainTimes())
        return false;
    struct statx sx {};
    if (::statx(fd, "", AT_EMPTY_PATH, STATX_MNT_ID, &sx) != 0 || (sx.stx_mask & STATX_MNT_ID) == 0)
        return false;
    static std::mutex guard;
    static std::unordered_map<uint64_t, bool> byMount;
    std::lock_guard<std::mutex> lock(guard);
    auto [at, added] = byMount.try_emplace(sx.stx_mnt_id, false);
    if (added) {
        std::string type = mountType(sx.stx_mnt_id);
        at->second = type == "ext4" || type == "xfs" || type == "btrfs" || type == "tmpfs";
    }
    return at->second;
}

}  // namespace

FileFacts factsOf(int fd) {
    return factsFrom(fd, "", AT_EMPTY_PATH);
}

FileFacts factsAt(const char* path) {
    return factsFrom(AT_FDCWD, path, AT_SYMLINK_NOFOLLOW);
}

bool onLocalFileSystem(int fd) {
    struct statfs fs {};
    if (::fstatfs(fd, &fs) != 0)
        return false;
    switch (static_cast<unsigned long>(fs.f_type)) {
        case 0xEF53UL:      // ext2, ext3, ext4
        case 0x58465342UL:  // xfs
        case 0x9123683EUL:  // btrfs
        case 0x01021994UL:  // tmpfs
        case 0xF2F52010UL:  // f2fs
        case 0x794C7630UL:  // overlay, as containers have it
            return true;
        default:
            return false;
    }
}

std::chrono::nanoseconds changeTimeGranule(int fd) {
    if (int64_t g = simulatedGranule.load(std::memory_order_relaxed); g != 0)
        return std::chrono::nanoseconds(g);
    // Two seconds: the coarsest time stamps a file system keeps that holds these files.
    return keepsMultigrainTimes(fd) ? std::chrono::nanoseconds(0) : std::chrono::seconds(2);
}

}  // namespace host::db

namespace host::test {

void coarseChangeTimes(std::chrono::nanoseconds granule) {
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    db::granulesFrom.store(int64_t(now.tv_sec) * db::kSecond + now.tv_nsec, std::memory_order_relaxed);
    db::simulatedGranule.store(granule.count(), std::memory_order_relaxed);
}

}  // namespace host::test
