#include "platform/sys/access_list.h"

#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <functional>
#include <utility>

namespace host::files {

namespace {

constexpr char kAccessAttribute[] = "system.posix_acl_access";
constexpr char kDefaultAttribute[] = "system.posix_acl_default";
constexpr uint32_t kVersion = 2;
constexpr uint32_t kNoId = 0xFFFFFFFFu;
constexpr size_t kHeaderSize = 4;
constexpr size_t kEntrySize = 8;
constexpr uint16_t kAllRights = AccessList::kRead | AccessList::kWrite | AccessList::kExecute;

uint32_t get(const std::string& bytes, size_t at, int size) {
    uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = value << 8 | uint8_t(bytes[at + size_t(i)]);
    return value;
}

void put(std::string& bytes, uint32_t value, int size) {
    for (int i = 0; i < size; ++i)
        bytes += char((value >> (8 * i)) & 0xFF);
}

// An attribute's bytes, none where the file has no such attribute (or its file system keeps no
// lists: then every file's bits say all).
bool readAttribute(const std::function<ssize_t(char*, size_t)>& get, std::string& bytes) {
    for (;;) {
        ssize_t size = get(nullptr, 0);
        if (size < 0 && (errno == ENODATA || errno == EOPNOTSUPP)) {
            bytes.clear();
            return true;
        }
        if (size < 0)
            return false;
        bytes.resize(size_t(size));
        ssize_t got = get(bytes.data(), bytes.size());
        if (got >= 0) {
            bytes.resize(size_t(got));
            return true;
        }
        // Grown since it was measured: measured again.
        if (errno != ERANGE)
            return false;
    }
}

// The process's umask, read without changing it: setting it to read it back would let a file
// another thread makes meanwhile get no umask at all. Where the system does not tell it, the
// strictest, which grants nothing beyond the owner.
mode_t processUmask() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("Umask:", 0) == 0)
            return mode_t(std::stoul(line.substr(6), nullptr, 8) & 0777);
    return 077;
}

}  // namespace

AccessList::AccessList(uid_t owner, gid_t group, mode_t mode)
    : owner_(owner),
      group_(group),
      entries_{{Kind::Owner, uint16_t((mode >> 6) & 7), kNoId},
               {Kind::OwningGroup, uint16_t((mode >> 3) & 7), kNoId},
               {Kind::Others, uint16_t(mode & 7), kNoId}} {}

bool AccessList::parsed(const std::string& bytes) {
    errno = EINVAL;
    if (bytes.size() < kHeaderSize || (bytes.size() - kHeaderSize) % kEntrySize != 0 ||
        get(bytes, 0, 4) != kVersion)
        return false;
    entries_.clear();
    for (size_t at = kHeaderSize; at < bytes.size(); at += kEntrySize) {
        Entry e{Kind(get(bytes, at, 2)), uint16_t(get(bytes, at + 2, 2)), get(bytes, at + 4, 4)};
        switch (e.kind) {
            case Kind::Owner:
            case Kind::User:
            case Kind::OwningGroup:
            case Kind::Group:
            case Kind::Mask:
            case Kind::Others:
                break;
            default:
                return false;
        }
        if ((e.perms & ~kAllRights) != 0)
            return false;
        entries_.push_back(e);
    }
    return find(Kind::Owner) && find(Kind::OwningGroup) && find(Kind::Others) &&
           (find(Kind::Mask) || !extended());
}

bool AccessList::ofFile(int fd, AccessList& list) {
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return false;
    std::string bytes;
    if (!readAttribute([&](char* to, size_t size) { return ::fgetxattr(fd, kAccessAttribute, to, size); }, bytes))
        return false;
    list = AccessList(st.st_uid, st.st_gid, st.st_mode);
    return bytes.empty() || list.parsed(bytes);
}

bool AccessList::ofPath(const std::string& path, bool followLink, AccessList& list, struct stat& st) {
    if ((followLink ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st)) != 0)
        return false;
    std::string bytes;
    auto get = [&](char* to, size_t size) {
        return followLink ? ::getxattr(path.c_str(), kAccessAttribute, to, size)
                          : ::lgetxattr(path.c_str(), kAccessAttribute, to, size);
    };
    // A link has no list of its own: only a file's is asked.
    if (S_ISREG(st.st_mode) && !readAttribute(get, bytes))
        return false;
    list = AccessList(st.st_uid, st.st_gid, st.st_mode);
    return bytes.empty() || list.parsed(bytes);
}

bool AccessList::madeIn(const std::string& folder, mode_t mode, int fd, AccessList& list) {
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return false;
    std::string bytes;
    if (!readAttribute([&](char* to, size_t size) { return ::getxattr(folder.c_str(), kDefaultAttribute, to, size); },
                       bytes))
        return false;
    if (bytes.empty()) {
        list = AccessList(st.st_uid, st.st_gid, mode & ~processUmask());
        return true;
    }
    list = AccessList(st.st_uid, st.st_gid, 0);
    if (!list.parsed(bytes))
        return false;
    // A folder's list for new files stands in for the umask: the file gets it, each class of its
    // entries no more than mode grants that class.
    for (Entry& e : list.entries_) {
        if (e.kind == Kind::Owner)
            e.perms &= uint16_t((mode >> 6) & 7);
        else if (e.kind == Kind::Others)
            e.perms &= uint16_t(mode & 7);
        else if (e.kind == (list.extended() ? Kind::Mask : Kind::OwningGroup))
            e.perms &= uint16_t((mode >> 3) & 7);
    }
    return true;
}

const AccessList::Entry* AccessList::find(Kind kind) const {
    for (const Entry& e : entries_)
        if (e.kind == kind)
            return &e;
    return nullptr;
}

AccessList::Entry* AccessList::find(Kind kind) {
    return const_cast<Entry*>(std::as_const(*this).find(kind));
}

bool AccessList::extended() const {
    for (const Entry& e : entries_)
        if (e.kind == Kind::User || e.kind == Kind::Group || e.kind == Kind::Mask)
            return true;
    return false;
}

mode_t AccessList::mode() const {
    const Entry* group = find(extended() ? Kind::Mask : Kind::OwningGroup);
    return mode_t(find(Kind::Owner)->perms) << 6 | mode_t(group ? group->perms : 0) << 3 |
           mode_t(find(Kind::Others)->perms);
}

void AccessList::setMode(mode_t mode) {
    find(Kind::Owner)->perms = uint16_t((mode >> 6) & 7);
    if (Entry* group = find(extended() ? Kind::Mask : Kind::OwningGroup))
        group->perms = uint16_t((mode >> 3) & 7);
    find(Kind::Others)->perms = uint16_t(mode & 7);
}

void AccessList::limitTo(uint16_t perms) {
    for (Entry& e : entries_)
        e.perms &= perms;
}

uint16_t AccessList::granted(const Entry& entry) const {
    const Entry* mask = find(Kind::Mask);
    bool masked = entry.kind == Kind::User || entry.kind == Kind::OwningGroup || entry.kind == Kind::Group;
    return masked && mask ? entry.perms & mask->perms : entry.perms;
}

bool AccessList::giveTo(int fd) const {
    if (!extended()) {
        // A list a file got from its folder at its making goes: the bits alone say all now.
        if (::fremovexattr(fd, kAccessAttribute) != 0 && errno != ENODATA && errno != EOPNOTSUPP)
            return false;
        return ::fchmod(fd, mode()) == 0;
    }
    std::string bytes;
    put(bytes, kVersion, 4);
    for (const Entry& e : entries_) {
        put(bytes, uint32_t(e.kind), 2);
        put(bytes, e.perms, 2);
        put(bytes, e.id, 4);
    }
    return ::fsetxattr(fd, kAccessAttribute, bytes.data(), bytes.size(), 0) == 0;
}

}  // namespace host::files
