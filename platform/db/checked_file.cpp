#include "platform/db/checked_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/db/file_access.h"

namespace host::db {

namespace {

[[noreturn]] void refuse(const std::string& why, const std::string& path, const FileCheck& check,
                         int osCode) {
    fail("refused: " + why, path, check.refusal, osCode);
}

void checkStat(const struct stat& st, const std::string& path, const FileCheck& check) {
    if (!S_ISREG(st.st_mode))
        refuse("no regular file stands where a file of the table belongs", path, check, 0);
    if (st.st_nlink > 1)
        refuse("the file has " + std::to_string(st.st_nlink) +
                   " names (hard links), so it may be another user's file laid here under a name of the "
                   "table",
               path, check, EMLINK);
    if (check.identity.second != 0 &&
        (uint64_t(st.st_dev) != check.identity.first || uint64_t(st.st_ino) != check.identity.second))
        refuse("the name now leads to another file than the one opened before", path, check, ESTALE);
}

// A file whose lease another station holds (a table it has alone) answers a non-blocking open at
// once instead of waiting for the lease to be given up. Looked at without opening it first (no
// link followed, nothing waited for), then opened from that look, which is the same file: a pipe
// renamed over the name meanwhile cannot hold the open.
int openLeased(const std::string& path, int flags) {
    int at = ::open(path.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (at < 0)
        return -1;
    struct stat st {};
    int fd = -1;
    if (::fstat(at, &st) != 0 || !S_ISREG(st.st_mode))
        errno = EWOULDBLOCK;
    else
        fd = ::open(("/proc/self/fd/" + std::to_string(at)).c_str(), flags);
    int err = errno;
    ::close(at);
    errno = err;
    return fd;
}

}  // namespace

bool openChecked(const std::string& path, OpenMode mode, DbFile& file, const FileCheck& check) {
    bool readOnly = mode == OpenMode::ReadOnly;
    int flags = (readOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC;
    // Non-blocking: a pipe laid under the name must not hold the open.
    int fd = ::open(path.c_str(), flags | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0 && errno == EWOULDBLOCK)
        fd = openLeased(path, flags);
    if (fd < 0 && errno == ENOENT)
        return false;
    if (fd < 0 && errno == ELOOP)
        refuse("a link stands where a file of the table belongs, and it is not followed", path, check, ELOOP);
    if (fd < 0)
        failAccess("cannot open file", path, check.refusal == gen::kCorruption ? gen::kOpen : check.refusal,
                   errno, !readOnly);
    DbFile opened = DbFile::adopt(fd, path, readOnly);
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        fail(std::string("cannot read the file's state: ") + std::strerror(errno), path, gen::kOpen, errno);
    checkStat(st, path, check);
    // The open set no other status flag than the non-blocking one, so clearing them all clears it
    // without a call to ask for them first.
    ::fcntl(fd, F_SETFL, 0);
    file = std::move(opened);
    return true;
}

DbFile openExisting(const std::string& path, OpenMode mode, const FileCheck& check) {
    DbFile file;
    if (!openChecked(path, mode, file, check))
        failAccess("cannot open file", path, gen::kOpen, ENOENT, mode == OpenMode::ReadWrite);
    return file;
}

void checkOpened(const DbFile& file, const FileCheck& check) {
    struct stat st {};
    if (::fstat(file.fd(), &st) != 0)
        fail(std::string("cannot read the file's state: ") + std::strerror(errno), file.path(), gen::kRead,
             errno);
    checkStat(st, file.path(), check);
}

DbFile reopenForWriting(const DbFile& file, const FileCheck& check) {
    // The descriptor's entry in /proc leads to the open file itself, whatever its name leads to now.
    std::string self = "/proc/self/fd/" + std::to_string(file.fd());
    int fd = ::open(self.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        failAccess("cannot open file for writing", file.path(), gen::kOpen, errno, true);
    DbFile writable = DbFile::adopt(fd, file.path(), false);
    FileCheck same = check;
    same.identity = file.identity();
    checkOpened(writable, same);
    return writable;
}

}  // namespace host::db
