#include "platform/db/file_facts.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/utsname.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <charconv>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

#include "platform/db/system_file.h"

namespace host::db {

namespace {

constexpr int64_t kSecond = 1'000'000'000;

// File systems' magic numbers (statfs).
constexpr unsigned long kExtMagic = 0xEF53UL;  // ext2, ext3, ext4
constexpr unsigned long kXfsMagic = 0x58465342UL;
constexpr unsigned long kBtrfsMagic = 0x9123683EUL;
constexpr unsigned long kTmpfsMagic = 0x01021994UL;

// Where coarse time stamps are simulated: their granule, and the moment the first starts; a granule
// of 0 when they are not.
std::atomic<int64_t> simulatedGranule{0};
std::atomic<int64_t> granulesFrom{0};
// The torn-write granule a test simulates; 0 when none.
std::atomic<size_t> simulatedTornGranule{0};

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
        // The release's first two numbers ("6.13.2-..."), read without the library's scanf, whose
        // code nothing else of a table's open runs.
        struct utsname u {};
        if (::uname(&u) != 0)
            return false;
        const char* end = u.release + strnlen(u.release, sizeof u.release);
        int major = 0;
        int minor = 0;
        auto [dot, majorFault] = std::from_chars(u.release, end, major);
        if (majorFault != std::errc() || dot == end || *dot != '.')
            return false;
        return std::from_chars(dot + 1, end, minor).ec == std::errc() &&
               (major > 6 || (major == 6 && minor >= 13));
    }();
    return keeps;
}

// The mount's id as statx gives it where asked for the one never given again in the kernel's run
// (Linux 6.8): the mount table's own ids are reused once a mount is gone.
constexpr unsigned kUniqueMountId = 0x4000U;

// The line of the mount table (/proc/self/mountinfo) that shows the mount; "" when it is not found.
// Read with plain calls: the first open of a table in a process asks it.
std::string lineInMountTable(uint64_t mountId) {
    int fd = ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    std::string text;
    char buffer[16384];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) != 0;) {
        if (n < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        text.append(buffer, size_t(n));
    }
    ::close(fd);
    // A line: the mount's id, its parent's, ..., then " - " and the file system's part.
    const std::string id = std::to_string(mountId) + ' ';
    for (std::string_view rest(text); !rest.empty();) {
        size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (line.starts_with(id))
            return std::string(line);
    }
    return {};
}

// The file system's part of a mount table's line: its type, its source and its options, each a word;
// "" where the line has none.
std::string_view fileSystemPart(std::string_view line) {
    size_t dash = line.find(" - ");
    return dash == std::string_view::npos ? std::string_view() : line.substr(dash + 3);
}

// The type of the file system a mount shows ("ext4", "xfs", ...); "" when the mount is not found.
std::string typeInMountTable(uint64_t mountId) {
    const std::string line = lineInMountTable(mountId);
    std::string_view part = fileSystemPart(line);
    return std::string(part.substr(0, part.find(' ')));
}

// The same type asked of the one mount (statmount, Linux 6.8, by the mount's unique id): one call,
// where the mount table is text the kernel writes out for every mount at each read, a tenth of a
// millisecond. Empty where the kernel does not answer (older, or a filter that refuses the call).
std::string typeOfMount(uint64_t uniqueMountId) {
    constexpr long kStatmountCall = 457;        // one number on every architecture
    constexpr uint64_t kAskType = 0x20;         // the file system's type
    constexpr size_t kStringsAt = 512;          // the answer's fixed part, the strings after it
    struct Request {
        uint32_t size;
        uint32_t spare;
        uint64_t mountId;
        uint64_t asked;
    } request{sizeof(Request), 0, uniqueMountId, kAskType};
    alignas(8) char answer[kStringsAt + 128];
    if (::syscall(kStatmountCall, &request, answer, sizeof answer, 0) != 0)
        return {};
    uint32_t size = 0;
    uint64_t given = 0;
    uint32_t typeAt = 0;
    std::memcpy(&size, answer, 4);
    std::memcpy(&given, answer + 8, 8);
    std::memcpy(&typeAt, answer + 36, 4);
    if ((given & kAskType) == 0 || size > sizeof answer || size <= kStringsAt || typeAt >= size - kStringsAt)
        return {};
    std::string_view strings(answer + kStringsAt, size - kStringsAt);
    std::string_view type = strings.substr(typeAt);
    return std::string(type.substr(0, type.find('\0')));
}

// The file system's kind by its magic number, which tells all but ext4: it shares its number with
// ext2 and ext3, and only the mount's type names it.
bool multigrainKind(int fd, const struct statx& mount) {
    struct statfs fs {};
    if (::fstatfs(fd, &fs) != 0)
        return false;
    switch (static_cast<unsigned long>(fs.f_type)) {
        case kXfsMagic:
        case kBtrfsMagic:
        case kTmpfsMagic:
            return true;
        case kExtMagic: {
            if ((mount.stx_mask & kUniqueMountId) == 0)
                return typeInMountTable(mount.stx_mnt_id) == "ext4";
            if (std::string type = typeOfMount(mount.stx_mnt_id); !type.empty())
                return type == "ext4";
            // The mount table numbers the mount by its other id.
            struct statx sx {};
            return ::statx(fd, "", AT_EMPTY_PATH, STATX_MNT_ID, &sx) == 0 && (sx.stx_mask & STATX_MNT_ID) != 0 &&
                   typeInMountTable(sx.stx_mnt_id) == "ext4";
        }
        default:
            return false;
    }
}

bool keepsMultigrainTimes(int fd) {
    if (!kernelKeepsMultigrainTimes())
        return false;
    // Asked once a mount and process: every open of a table that may be written asks. By the id never
    // reused where the kernel gives it (a kernel that keeps multigrain times does): a mount of
    // another file system that took the id of one unmounted is asked again.
    struct statx sx {};
    if (::statx(fd, "", AT_EMPTY_PATH, STATX_MNT_ID | kUniqueMountId | STATX_CTIME, &sx) != 0 ||
        (sx.stx_mask & (STATX_MNT_ID | kUniqueMountId)) == 0)
        return false;
    // An ext4 made with 128-byte inodes (an older mke2fs's choice for small ones, an ext3 disk of old
    // mounted as ext4) has no room for finer times: its stamps are whole seconds, in memory too,
    // whatever the mount's type says. Told by the file's own change time, asked in the same call: one
    // of whole seconds is taken for such a stamp (on a file system that keeps finer ones, one time in
    // a billion: a comparison more).
    if ((sx.stx_mask & STATX_CTIME) == 0 || sx.stx_ctime.tv_nsec == 0)
        return false;
    static std::mutex guard;
    static std::map<std::pair<bool, uint64_t>, bool> byMount;
    std::lock_guard<std::mutex> lock(guard);
    auto [at, added] = byMount.try_emplace({(sx.stx_mask & kUniqueMountId) != 0, sx.stx_mnt_id}, false);
    if (added)
        at->second = multigrainKind(fd, sx);
    return at->second;
}

// The number a file of sysfs holds ("4096\n"); none when it cannot be read as one.
std::optional<uint64_t> numberInFile(const std::string& path) {
    const std::string text = firstLineOf(path);
    uint64_t value = 0;
    auto [end, fault] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || fault != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// The smallest sector of any disk: the granule wherever the disk's cannot be told.
constexpr size_t kSmallestSector = 512;

bool plausibleGranule(uint64_t bytes) {
    return bytes >= kSmallestSector && bytes <= 65536 && std::has_single_bit(bytes);
}

// The physical sector of the block device major:minor, a whole disk or a partition (whose queue is
// its disk's); 512 unless the device begins on one of them.
size_t physicalSectorOf(unsigned major, unsigned minor) {
    const std::string device = "/sys/dev/block/" + std::to_string(major) + ':' + std::to_string(minor) + '/';
    struct stat st {};
    const bool partition = ::stat((device + "partition").c_str(), &st) == 0;
    std::optional<uint64_t> sector = numberInFile(device + (partition ? "../" : "") + "queue/physical_block_size");
    // Bytes from where the device begins to its disk's first whole physical sector: of a partition
    // that starts inside one, or a stack whose lower device does, every sector straddles two.
    std::optional<uint64_t> offset = numberInFile(device + "alignment_offset");
    return offset == 0U && sector && plausibleGranule(*sector) ? size_t(*sector) : kSmallestSector;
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
        case kExtMagic:
        case kXfsMagic:
        case kBtrfsMagic:
        case kTmpfsMagic:
        case 0xF2F52010UL:  // f2fs
        case 0x794C7630UL:  // overlay, as containers have it
            return true;
        default:
            return false;
    }
}

bool certain(const FileFacts& facts, int64_t takenAt, std::chrono::nanoseconds granule) {
    return granule.count() == 0 || takenAt >= facts.changeTime + granule.count();
}

std::chrono::nanoseconds changeTimeGranule(int fd) {
    if (int64_t g = simulatedGranule.load(std::memory_order_relaxed); g != 0)
        return std::chrono::nanoseconds(g);
    // Two seconds: the coarsest time stamps a file system keeps that holds these files.
    return keepsMultigrainTimes(fd) ? std::chrono::nanoseconds(0) : std::chrono::seconds(2);
}

bool keepsChangeTimesInMemory(int fd) {
    struct statx sx {};
    if (::statx(fd, "", AT_EMPTY_PATH, STATX_MNT_ID, &sx) != 0 || (sx.stx_mask & STATX_MNT_ID) == 0)
        return false;
    const std::string line = lineInMountTable(sx.stx_mnt_id);
    // The file system's options: the last word of its part, after its type and its source.
    std::string_view options = fileSystemPart(line);
    options = options.substr(std::min(options.size(), options.rfind(' ') + 1));
    for (std::string_view rest = options; !rest.empty();) {
        size_t comma = rest.find(',');
        if (rest.substr(0, comma) == "lazytime")
            return true;
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    }
    return false;
}

size_t tornWriteGranule(int fd) {
    if (size_t g = simulatedTornGranule.load(std::memory_order_relaxed); g != 0)
        return g;
    struct statx sx {};
    // Major 0: an anonymous device, no disk of its own behind the file system.
    if (::statx(fd, "", AT_EMPTY_PATH, STATX_TYPE | kUniqueMountId, &sx) != 0 || sx.stx_dev_major == 0)
        return kSmallestSector;
    // Asked once a device, as mounted: a device's number is given again to another disk (a stick
    // pulled and another put in, a loop device set up anew), which is mounted anew, and the mount's
    // id that is never given again tells it. Where the kernel gives none, asked at each open.
    const bool unique = (sx.stx_mask & kUniqueMountId) != 0;
    static std::mutex guard;
    static std::map<std::tuple<uint64_t, unsigned, unsigned>, size_t> byDevice;
    std::lock_guard<std::mutex> lock(guard);
    auto [at, added] =
        unique ? byDevice.try_emplace({sx.stx_mnt_id, sx.stx_dev_major, sx.stx_dev_minor}, kSmallestSector)
               : std::pair(byDevice.end(), true);
    if (!added)
        return at->second;
    uint64_t granule = physicalSectorOf(sx.stx_dev_major, sx.stx_dev_minor);
    // A block of the file lies whole on the disk, in its order; two of its blocks need not lie side by
    // side. Nor is it taken larger than a page of memory, the unit the kernel writes a file back in:
    // a granule smaller than the disk's only costs syncs.
    struct statfs fs {};
    const uint64_t block = ::fstatfs(fd, &fs) == 0 && fs.f_bsize > 0 ? uint64_t(fs.f_bsize) : 0;
    const uint64_t page = uint64_t(::sysconf(_SC_PAGESIZE));
    granule = plausibleGranule(block) ? std::min(granule, block) : kSmallestSector;
    granule = plausibleGranule(page) ? std::min(granule, page) : kSmallestSector;
    if (unique)
        at->second = size_t(granule);
    return size_t(granule);
}

}  // namespace host::db

namespace host::test {

void coarseChangeTimes(std::chrono::nanoseconds granule) {
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    db::granulesFrom.store(int64_t(now.tv_sec) * db::kSecond + now.tv_nsec, std::memory_order_relaxed);
    db::simulatedGranule.store(granule.count(), std::memory_order_relaxed);
}

void simulateTornWriteGranule(size_t bytes) {
    db::simulatedTornGranule.store(bytes, std::memory_order_relaxed);
}

}  // namespace host::test
