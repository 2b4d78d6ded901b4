#include "platform/db/file_access.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/db/db_error.h"

namespace host::db {

namespace {

constexpr mode_t kPermissionBits = 0777;
constexpr unsigned long kUserSpaceFileSystem = 0x65735546UL;  // FUSE's magic number

std::string directoryOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

bool regularFile(const std::string& path, struct stat* st, bool followLink) {
    int rc = followLink ? ::stat(path.c_str(), st) : ::lstat(path.c_str(), st);
    return rc == 0 && S_ISREG(st->st_mode);
}

std::string groupName(gid_t gid) {
    std::vector<char> buffer(16384);
    group entry{};
    group* found = nullptr;
    if (::getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &found) == 0 && found)
        return found->gr_name;
    return std::to_string(gid);
}

}  // namespace

std::string modeText(mode_t mode) {
    std::string text = "rwxrwxrwx";
    for (int i = 0; i < 9; ++i)
        if ((mode & (0400u >> i)) == 0)
            text[size_t(i)] = '-';
    return text;
}

std::string userName(uid_t uid) {
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found)
        return found->pw_name;
    return std::to_string(uid);
}

void giveAccess(int fd, const std::string& path, const std::string& model) {
    struct stat made {};
    if (::fstat(fd, &made) != 0)
        fail(std::string("cannot read the new file's permissions: ") + std::strerror(errno), path,
             gen::kCreate, errno);
    const mode_t own = made.st_mode & kPermissionBits;  // 0666 less the umask
    mode_t mode = own;
    gid_t wanted = made.st_gid;
    struct stat like {};
    struct stat dir {};
    // A link at path is replaced by the rename, never followed: its target is not the file replaced.
    if (regularFile(path, &like, false) || (!model.empty() && regularFile(model, &like, true))) {
        mode = like.st_mode & kPermissionBits;
        wanted = like.st_gid;
    } else if (::stat(directoryOf(path).c_str(), &dir) == 0) {
        if (dir.st_mode & S_IWGRP) {
            mode |= S_IRGRP | S_IWGRP;
            wanted = dir.st_gid;
        }
        // Whoever may read the file may hold its locks and so stop the group's writes.
        mode &= ~((S_IROTH | S_IWOTH) & ~dir.st_mode);
    }
    if (wanted != made.st_gid && ::fchown(fd, uid_t(-1), wanted) != 0)
        mode &= own;  // the bits were meant for another group than the one the file has
    if (mode != own && ::fchmod(fd, mode) != 0)
        fail(std::string("cannot set the new file's permissions: ") + std::strerror(errno), path,
             gen::kCreate, errno);
}

std::string refusedAccess(const std::string& path, bool write) {
    struct stat st {};
    bool file = ::stat(path.c_str(), &st) == 0;
    std::string what = write ? "write" : "read";
    std::string object = "it";
    if (!file) {
        if (::stat(directoryOf(path).c_str(), &st) != 0)
            return {};
        what = "create files in";
        object = "its directory";
    }
    uid_t uid = ::geteuid();
    return "user " + userName(uid) + " (uid " + std::to_string(uid) + ") may not " + what + " " + object +
           ": owner " + userName(st.st_uid) + ", group " + groupName(st.st_gid) + ", mode " +
           modeText(st.st_mode);
}

void failAccess(const std::string& what, const std::string& path, int genCode, int osCode, bool write) {
    std::string detail = osCode == EACCES || osCode == EPERM ? refusedAccess(path, write) : std::string();
    fail(what + ": " + std::strerror(osCode) + (detail.empty() ? "" : "; " + detail), path, genCode, osCode);
}

bool locksMayStayOnThisMount(const std::string& path) {
    struct statfs fs {};
    return ::statfs(path.c_str(), &fs) == 0 && static_cast<unsigned long>(fs.f_type) == kUserSpaceFileSystem;
}

bool createLike(const std::string& path, const std::string& like, DbFile& file) {
    struct stat model {};
    if (::stat(like.c_str(), &model) != 0)
        failAccess("cannot create file", like, gen::kCreate, errno, false);
    mode_t mode = model.st_mode & 0666;
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0 && errno == EEXIST)
        return false;
    if (fd < 0)
        failAccess("cannot create file", path, gen::kCreate, errno, true);
    // The umask took bits the file it belongs to has; a folder without the set-group bit gave the
    // maker's group. A member of the group may hand the file to it; anything else keeps the
    // maker's group, and the bits still say what the group may do.
    [[maybe_unused]] int grouped = ::fchown(fd, uid_t(-1), model.st_gid);
    ::fchmod(fd, mode);
    file = DbFile::adopt(fd, path, false);
    return true;
}

}  // namespace host::db
