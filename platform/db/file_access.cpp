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
#include "platform/sys/access_list.h"

namespace host::db {

using files::AccessList;

namespace {

constexpr unsigned long kUserSpaceFileSystem = 0x65735546UL;  // FUSE's magic number

std::string directoryOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

std::string groupName(gid_t gid) {
    std::vector<char> buffer(16384);
    group entry{};
    group* found = nullptr;
    if (::getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &found) == 0 && found)
        return found->gr_name;
    return std::to_string(gid);
}

// The access of the regular file at path for a new file to take; false where no regular file is
// there. A list that cannot be read is no list to
// leave off: the write is refused.
bool accessOf(const std::string& path, bool followLink, const std::string& what, AccessList& list) {
    AccessList found;
    struct stat st {};
    if (!AccessList::ofPath(path, followLink, found, st)) {
        if (errno == ENOENT || errno == ENOTDIR)
            return false;
        fail("cannot read the access (permission bits, access list) of " + what +
                 ", which the new file is to have: " + std::strerror(errno) + "; nothing was written",
             path, gen::kCreate, errno);
    }
    if (!S_ISREG(st.st_mode))
        return false;
    list = found;
    return true;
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
    // What the file would have got made with 0666: the folder's list for new files, else 0666 less
    // the umask. It was made for its maker alone, so that nobody opens it before it has its access.
    AccessList own;
    if (!AccessList::madeIn(directoryOf(path), 0666, fd, own))
        fail(std::string("cannot read what the folder gives a new file: ") + std::strerror(errno), path,
             gen::kCreate, errno);
    AccessList wanted = own;
    gid_t group = made.st_gid;
    std::string from = "the folder";
    struct stat dir {};
    // A link at path is replaced by the rename, never followed: its target is not the file replaced.
    if (accessOf(path, false, "the file it replaces", wanted)) {
        from = "the file it replaces";
        group = wanted.group();
    } else if (!model.empty() && accessOf(model, true, model, wanted)) {
        from = model;
        group = wanted.group();
    } else if (::stat(directoryOf(path).c_str(), &dir) == 0) {
        mode_t mode = own.mode();
        if (dir.st_mode & S_IWGRP) {
            mode |= S_IRGRP | S_IWGRP;
            group = dir.st_gid;
        }
        // Whoever may read the file may hold its locks and so stop the group's writes.
        mode &= ~((S_IROTH | S_IWOTH) & ~dir.st_mode);
        wanted.setMode(mode);
    }
    // A file the engine makes is never to run, nor to be made to run by a change of its mask.
    wanted.limitTo(AccessList::kRead | AccessList::kWrite);
    if (group != made.st_gid && ::fchown(fd, uid_t(-1), group) != 0)
        wanted.setMode(wanted.mode() & own.mode());  // the rights were meant for another group
    if (!wanted.giveTo(fd))
        fail("cannot give the new file the access of " + from + " (permission bits, access list): " +
                 std::strerror(errno) + "; nothing was written",
             path, gen::kCreate, errno);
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

std::string laidByAnother(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || st.st_uid == ::geteuid())
        return {};
    return "owner " + userName(st.st_uid) + ", group " + groupName(st.st_gid) + ", mode " + modeText(st.st_mode);
}

void failAccess(const std::string& what, const std::string& path, int genCode, int osCode, bool write) {
    std::string detail = osCode == EACCES || osCode == EPERM ? refusedAccess(path, write) : std::string();
    fail(what + ": " + std::strerror(osCode) + (detail.empty() ? "" : "; " + detail), path, genCode, osCode);
}

bool locksMayStayOnThisMount(const std::string& path) {
    struct statfs fs {};
    return ::statfs(path.c_str(), &fs) == 0 && static_cast<unsigned long>(fs.f_type) == kUserSpaceFileSystem;
}

bool createLike(const std::string& path, const DbFile& like, DbFile& file) {
    AccessList access;
    if (!AccessList::ofFile(like.fd(), access))
        fail("cannot read the access (permission bits, access list) of " + like.path() +
                 ", which the new file is to have: " + std::strerror(errno),
             path, gen::kCreate, errno);
    access.limitTo(AccessList::kRead | AccessList::kWrite);
    // For its maker alone until it has the access of the file it belongs to: whoever opened it in
    // between would keep the descriptor, whatever its bits became.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno == EEXIST)
        return false;
    if (fd < 0)
        failAccess("cannot create file", path, gen::kCreate, errno, true);
    DbFile made = DbFile::adopt(fd, path, false);
    // A folder without the set-group bit gave the maker's group. A member of the group may hand the
    // file to it; anything else keeps the maker's group, and the rights still say what the group
    // may do.
    [[maybe_unused]] int grouped = ::fchown(fd, uid_t(-1), access.group());
    if (!access.giveTo(fd)) {
        int err = errno;
        if (made.stillNamedByPath())
            ::unlink(path.c_str());
        fail("cannot give the new file the access of " + like.path() + " (permission bits, access list): " +
                 std::strerror(err),
             path, gen::kCreate, err);
    }
    file = std::move(made);
    return true;
}

}  // namespace host::db
