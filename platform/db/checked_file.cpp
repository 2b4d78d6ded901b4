#include "platform/db/checked_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/db/file_access.h"
#include "platform/db/kept_descriptors.h"

namespace host::db {

namespace {

[[noreturn]] void refuse(const std::string& why, const std::string& path, const FileCheck& check,
                         int osCode) {
    fail("refused: " + why, path, check.refusal, osCode);
}

// A link, a folder or a pipe another user laid at the name: refused, and told with whose it is, as in
// a folder with the sticky bit only its owner (or whoever keeps the folder) can take it away.
[[noreturn]] void refuseLaid(const std::string& why, const std::string& path, const FileCheck& check,
                             int osCode) {
    std::string laid = laidByAnother(path);
    refuse(why + (laid.empty() ? "" : " (" + laid + "); its owner, or whoever keeps the data directory, must remove it"),
           path, check, osCode);
}

void checkStat(const struct stat& st, const std::string& path, const FileCheck& check) {
    if (!S_ISREG(st.st_mode))
        refuseLaid("no regular file stands where a file of the table belongs", path, check,
                   S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
    if (st.st_nlink > 1)
        refuse("the file has " + std::to_string(st.st_nlink) +
                   " names (hard links), so it may be another user's file laid here under a name of the "
                   "table",
               path, check, EMLINK);
    if (check.identity.second != 0 &&
        (uint64_t(st.st_dev) != check.identity.first || uint64_t(st.st_ino) != check.identity.second))
        refuse("the name now leads to another file than the one opened before", path, check, ESTALE);
}

// Whether the file is mounted at its name from another place (a bind mount of a single file), as a
// statx of it tells: a second name, which the link count does not show. A station that reaches the
// file by the other name keeps its log and its record of the table's files beside that name, and the
// units of the two logs, each chained to the table's header, no longer make one line: after both
// closed cleanly the table was refused as damaged. Only the root of a mount can be one: a file in a
// folder mounted elsewhere (a bind mount of the whole data directory) shares its log and record.
bool mountedAtItsName(const struct statx& sx) {
    return (sx.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0 &&
           (sx.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
}

[[noreturn]] void refuseMounted(const std::string& path, const FileCheck& check) {
    refuse("the file is mounted at its name from another place (a bind mount), so it has a second name, "
           "under which the table's stations would keep another log",
           path, check, EMLINK);
}

// Whether path, its last component not followed, still names the open file st describes, and names
// it alone: the check on the file is a check of what the name leads to only while it does. A second
// name laid at the name and removed again between the open and the check would otherwise leave one
// name on a file that was never the table's; laid once more before this look, it is a second name
// again, which the link count now tells (the file's first name, in a folder of its owner's, is
// beyond the other's reach). Asked once, after the open; answers whether anything is there, and
// throws when another file, or the file with another name, is.
bool stillNamed(const struct stat& st, const std::string& path, const FileCheck& check) {
    struct statx now {};
    if (::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_INO | STATX_NLINK, &now) != 0) {
        if (errno == ENOENT)
            return false;
        fail(std::string("cannot read the file's state: ") + std::strerror(errno), path, gen::kOpen, errno);
    }
    if (makedev(now.stx_dev_major, now.stx_dev_minor) != st.st_dev || now.stx_ino != st.st_ino)
        refuse("the name was given to another file while it was being opened", path, check, ESTALE);
    if (mountedAtItsName(now))
        refuseMounted(path, check);
    if (now.stx_nlink > 1)
        refuse("a second name (hard link) was given to the file while it was being opened, so it may be "
               "another user's file laid here under a name of the table",
               path, check, EMLINK);
    return true;
}

}  // namespace

bool openChecked(const std::string& path, OpenMode mode, DbFile& file, const FileCheck& check) {
    bool readOnly = mode == OpenMode::ReadOnly;
    int flags = (readOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC;
    // A pipe laid under the name must not hold the open, nor a station that holds the file alone.
    int fd = openWithoutHanging(path, flags | O_NOFOLLOW);
    if (fd < 0 && errno == ENOENT)
        return false;
    if (fd < 0 && errno == ELOOP)
        refuseLaid("a link stands where a file of the table belongs, and it is not followed", path, check, ELOOP);
    if (fd < 0 && errno == EISDIR)
        refuseLaid("no regular file stands where a file of the table belongs", path, check, EISDIR);
    if (fd < 0)
        failAccess("cannot open file", path, check.refusal == gen::kCorruption ? gen::kOpen : check.refusal,
                   errno, !readOnly);
    DbFile opened = DbFile::adopt(fd, path, readOnly);
    faultPoint("opened", path);
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        fail(std::string("cannot read the file's state: ") + std::strerror(errno), path, gen::kOpen, errno);
    checkStat(st, path, check);
    faultPoint("checked", path);
    // Removed since the open: nothing is there, as if the open had come a moment later.
    if (!stillNamed(st, path, check))
        return false;
    opened.noteChecked(st);
    file = std::move(opened);
    return true;
}

DbFile openExisting(const std::string& path, OpenMode mode, const FileCheck& check) {
    DbFile file;
    if (!openChecked(path, mode, file, check))
        failAccess("cannot open file", path, gen::kOpen, ENOENT, mode == OpenMode::ReadWrite);
    return file;
}

bool reopenKept(const std::string& path, OpenMode mode, DbFile& file) {
    bool readOnly = mode == OpenMode::ReadOnly;
    std::pair<uint64_t, uint64_t> identity;
    int fd = takeKeptDescription(path, readOnly, identity);
    if (fd < 0)
        return false;
    DbFile kept = DbFile::adopt(fd, path, readOnly);
    faultPoint("opened", path);
    // What the name leads to now, as an open for that mode would reach it; another file there (renamed
    // over it, the kept one removed) is opened afresh, and a second name is refused by that open.
    struct statx sx {};
    unsigned wanted = STATX_TYPE | STATX_NLINK | STATX_INO | STATX_SIZE;
    if (::statx(AT_FDCWD, path.c_str(), readOnly ? 0 : AT_SYMLINK_NOFOLLOW, wanted, &sx) != 0 ||
        (sx.stx_mask & wanted) != wanted || !S_ISREG(sx.stx_mode) ||
        uint64_t(makedev(sx.stx_dev_major, sx.stx_dev_minor)) != identity.first || sx.stx_ino != identity.second)
        return false;
    // An open for writing is refused a file with a second name, and one only to be appended to
    // (where the file system cannot tell that, opened afresh).
    if (!readOnly && (sx.stx_nlink != 1 || mountedAtItsName(sx) ||
                      (sx.stx_attributes_mask & STATX_ATTR_APPEND) == 0 ||
                      (sx.stx_attributes & STATX_ATTR_APPEND) != 0))
        return false;
    // The access an open would be judged by, on the file itself, for this process's effective user and
    // groups: a mode, owner, group or access list changed since the description was opened, or a file
    // made unchangeable, refuses it here as it would refuse the open. Asked of the kernel alone (no
    // library's own judgement from the mode bits, which knows no access list): where it cannot judge so,
    // opened afresh.
    if (::syscall(SYS_faccessat2, fd, "", readOnly ? R_OK : R_OK | W_OK, AT_EACCESS | AT_EMPTY_PATH) != 0)
        return false;
    struct stat st {};
    st.st_dev = dev_t(identity.first);
    st.st_ino = ino_t(identity.second);
    st.st_size = off_t(sx.stx_size);
    kept.noteChecked(st);
    file = std::move(kept);
    return true;
}

void checkOpened(const DbFile& file, const FileCheck& check) {
    struct stat st {};
    struct statx sx {};
    if (::fstat(file.fd(), &st) != 0 || ::statx(file.fd(), "", AT_EMPTY_PATH, STATX_TYPE, &sx) != 0)
        fail(std::string("cannot read the file's state: ") + std::strerror(errno), file.path(), gen::kRead,
             errno);
    checkStat(st, file.path(), check);
    if (mountedAtItsName(sx))
        refuseMounted(file.path(), check);
}

DbFile reopenForWriting(const DbFile& file, const FileCheck& check) {
    // The descriptor's entry in /proc leads to the open file itself, whatever its name leads to now.
    std::string self = "/proc/self/fd/" + std::to_string(file.fd());
    int fd = openWithoutHanging(self, O_RDWR | O_CLOEXEC);
    if (fd < 0)
        failAccess("cannot open file for writing", file.path(), gen::kOpen, errno, true);
    DbFile writable = DbFile::adopt(fd, file.path(), false);
    FileCheck same = check;
    same.identity = file.identity();
    checkOpened(writable, same);
    return writable;
}

}  // namespace host::db
