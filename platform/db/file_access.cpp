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

// The access of the regular file at path (a link there not followed) for a new file to take; false
// where no regular file is there. A list that cannot be read is no list to leave off: the write is
// refused.
bool accessAt(const std::string& path, const std::string& what, AccessList& list) {
    AccessList found;
    struct stat st {};
    if (!AccessList::ofPath(path, false, found, st)) {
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

// Gives the file just made on fd the access wanted (a list of the owner and group it is for), as
// far as its maker may: the group it is for where the maker may give it (a member), and then a list
// with no more reach than wanted for every entry of it, the group it could not give named in it (a
// new file would otherwise give the rights meant for that group to the one it has). No right beyond
// reading and writing. Throws (create failed), the group named where it could not be given and
// the list to stand in for it could not be either (a file system that keeps no lists).
void giveMadeFile(int fd, const std::string& path, const AccessList& wanted, const std::string& from) {
    // Only a member may hand a file to a group; any other maker keeps its own.
    [[maybe_unused]] int grouped = ::fchown(fd, uid_t(-1), wanted.group());
    struct stat made {};
    if (::fstat(fd, &made) != 0)
        fail(std::string("cannot read the new file's owner and group: ") + std::strerror(errno), path,
             gen::kCreate, errno);
    AccessList given = wanted.forOwner(made.st_uid, made.st_gid);
    // A file the engine makes is never to run, nor to be made to run by a change of its mask.
    given.limitTo(AccessList::kRead | AccessList::kWrite);
    if (given.giveTo(fd))
        return;
    int err = errno;
    std::string group = made.st_gid == wanted.group()
                            ? std::string()
                            : ", whose group " + groupName(wanted.group()) + " user " + userName(made.st_uid) +
                                  " cannot give a file (not a member), so that only an access list naming it "
                                  "could let that group in";
    fail("cannot give the new file the access of " + from + group + " (permission bits, access list): " +
             std::strerror(err) + "; nothing was written",
         path, gen::kCreate, err);
}

// The list with every named entry cut to what it grants in effect under the list's mask.
AccessList heldToMask(const AccessList& list) {
    std::vector<AccessList::Entry> entries = list.entries();
    for (AccessList::Entry& e : entries)
        if (e.kind == AccessList::Kind::User || e.kind == AccessList::Kind::Group)
            e.perms = list.granted(e);
    return AccessList(list.owner(), list.group(), std::move(entries));
}

}  // namespace

bool folderRights(const std::string& path, FolderRights& rights) {
    int fd = ::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    AccessList list;
    bool read = AccessList::ofFolder(fd, list);
    int err = errno;
    ::close(fd);
    if (!read) {
        errno = err;
        return false;
    }
    rights = FolderRights{list.group(), 0, 0};
    for (const AccessList::Entry& e : list.entries()) {
        if (e.kind == AccessList::Kind::OwningGroup)
            rights.groupMay = list.granted(e);
        else if (e.kind == AccessList::Kind::Others)
            rights.othersMay = e.perms;
    }
    return true;
}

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

void giveAccess(int fd, const std::string& path, const AccessList* model, bool replaces) {
    // What stands at the name says nothing of a file made for another: any member may have laid it.
    if (model) {
        giveMadeFile(fd, path, *model, "the file it is made for");
        return;
    }
    // What the file would have got made with 0666: the folder's list for new files, else 0666 less
    // the umask. It was made for its maker alone, so that nobody opens it before it has its access.
    AccessList wanted;
    if (!AccessList::madeIn(directoryOf(path), 0666, fd, wanted))
        fail(std::string("cannot read what the folder gives a new file: ") + std::strerror(errno), path,
             gen::kCreate, errno);
    std::string from = "the folder";
    // A link at path is replaced by the rename, never followed: its target is not the file replaced.
    // A file made never to replace one takes nothing of a file there: it is put in place only once
    // that file is gone, and whoever laid it may have taken it away for just that.
    if (replaces && accessAt(path, "the file it replaces", wanted)) {
        from = "the file it replaces";
    } else {
        FolderRights folder;
        if (!folderRights(directoryOf(path), folder))
            fail(std::string("cannot read the access (permission bits, access list) of the folder: ") +
                     std::strerror(errno) + "; nothing was written",
                 path, gen::kCreate, errno);
        mode_t mode = wanted.mode();
        if (folder.groupMay & AccessList::kWrite) {
            // The mask, raised for the group, would raise every user and group the folder's list
            // names with it: each keeps what that list gives it in effect (a mask narrower than the
            // group's bits, set to let them only read new files), no more.
            wanted = heldToMask(wanted);
            mode |= S_IRGRP | S_IWGRP;
            wanted.setGroup(folder.group);
        }
        // Whoever may read the file may hold its locks and so stop the group's writes.
        if (!(folder.othersMay & AccessList::kRead))
            mode &= ~S_IROTH;
        if (!(folder.othersMay & AccessList::kWrite))
            mode &= ~S_IWOTH;
        wanted.setMode(mode);
    }
    giveMadeFile(fd, path, wanted, from);
}

namespace {

// Whose the file is and its bits: "owner bob, group einkauf, mode rw-r--r--".
std::string ownerText(const struct stat& st) {
    return "owner " + userName(st.st_uid) + ", group " + groupName(st.st_gid) + ", mode " + modeText(st.st_mode);
}

// "user anna (uid 1001) may not " and what, as this process runs.
std::string mayNotText(const std::string& what) {
    uid_t uid = ::geteuid();
    return "user " + userName(uid) + " (uid " + std::to_string(uid) + ") may not " + what;
}

}  // namespace

std::string refusedAccess(const std::string& path, bool write) {
    struct stat st {};
    bool file = ::stat(path.c_str(), &st) == 0;
    // Refused the look itself: the directory lets this user reach no name in it, also not the file
    // that is there.
    bool unreachable = !file && errno == EACCES;
    std::string what = write ? "write" : "read";
    std::string object = "it";
    if (!file) {
        if (::stat(directoryOf(path).c_str(), &st) != 0)
            return {};
        what = unreachable ? "enter" : "create files in";
        object = "its directory";
    }
    return mayNotText(what + " " + object) + ": " + ownerText(st);
}

std::string refusedReplacement(const std::string& path) {
    struct stat st {};
    struct stat dir {};
    if (::lstat(path.c_str(), &st) != 0)
        return {};
    bool sticky = ::stat(directoryOf(path).c_str(), &dir) == 0 && (dir.st_mode & S_ISVTX) != 0;
    return mayNotText("replace it") + ": " + ownerText(st) +
           (sticky ? ", in a folder with the sticky bit, where only its owner or whoever keeps the data "
                     "directory may"
                   : "");
}

std::string laidByAnother(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || st.st_uid == ::geteuid())
        return {};
    return ownerText(st);
}

void failAccess(const std::string& what, const std::string& path, int genCode, int osCode, bool write) {
    std::string detail = osCode == EACCES || osCode == EPERM ? refusedAccess(path, write) : std::string();
    fail(what + ": " + std::strerror(osCode) + (detail.empty() ? "" : "; " + detail), path, genCode, osCode);
}

bool locksMayStayOnThisMount(const std::string& path) {
    struct statfs fs {};
    return ::statfs(path.c_str(), &fs) == 0 && static_cast<unsigned long>(fs.f_type) == kUserSpaceFileSystem;
}

bool tableAccessOf(const DbFile& table, std::optional<AccessList>* seen, AccessList& list) {
    if (seen && *seen) {
        list = **seen;
        return true;
    }
    if (!AccessList::ofFile(table.fd(), list))
        return false;
    if (seen)
        *seen = list;
    return true;
}

AccessList accessToGive(const DbFile& file) {
    AccessList access;
    if (!AccessList::ofFile(file.fd(), access))
        fail("cannot read the access (permission bits, access list) of " + file.path() +
                 ", which a new file is to have: " + std::strerror(errno),
             file.path(), gen::kCreate, errno);
    return access;
}

bool createLike(const std::string& path, const DbFile& like, DbFile& file) {
    AccessList access = accessToGive(like);
    // For its maker alone until it has the access of the file it belongs to: whoever opened it in
    // between would keep the descriptor, whatever its bits became.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno == EEXIST)
        return false;
    if (fd < 0)
        failAccess("cannot create file", path, gen::kCreate, errno, true);
    DbFile made = DbFile::adopt(fd, path, false);
    try {
        giveMadeFile(fd, path, access, like.path());
    } catch (...) {
        if (made.stillNamedByPath())
            ::unlink(path.c_str());
        throw;
    }
    file = std::move(made);
    return true;
}

}  // namespace host::db
