#include "platform/db/file_access.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/db/db_error.h"

namespace host::db {

namespace {

std::string userName(uid_t uid) {
    const passwd* p = ::getpwuid(uid);
    return p ? p->pw_name : std::to_string(uid);
}

std::string groupName(gid_t gid) {
    const group* g = ::getgrgid(gid);
    return g ? g->gr_name : std::to_string(gid);
}

std::string modeText(mode_t mode) {
    std::string text = "rwxrwxrwx";
    for (int i = 0; i < 9; ++i)
        if ((mode & (0400 >> i)) == 0)
            text[size_t(i)] = '-';
    return "-" + text;
}

// Which user lacks which permission on which file: "Permission denied" alone leaves a second
// station's user guessing whose file it is.
[[noreturn]] void refused(const std::string& what, const std::string& path, int genCode, int os) {
    struct stat st {};
    std::string detail = std::strerror(os);
    if ((os == EACCES || os == EPERM) && ::stat(path.c_str(), &st) == 0)
        detail = "user " + userName(::geteuid()) + " may not write it (owner " + userName(st.st_uid) +
                 ", group " + groupName(st.st_gid) + ", " + modeText(st.st_mode) + ")";
    fail(what + ": " + detail, path, genCode, os);
}

}  // namespace

bool openRegularFile(const std::string& path, OpenMode mode, DbFile& file) {
    bool readOnly = mode == OpenMode::ReadOnly;
    // Non-blocking: a pipe laid under the name must not hold the open.
    int fd = ::open(path.c_str(), (readOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0 && errno == ENOENT)
        return false;
    if (fd < 0 && errno == ELOOP)
        fail("damaged database: a link stands where a file of the table belongs", path, gen::kCorruption);
    if (fd < 0)
        refused("cannot open file", path, gen::kOpen, errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        fail("damaged database: no regular file stands where a file of the table belongs", path,
             gen::kCorruption);
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    file = DbFile::adopt(fd, path, readOnly);
    return true;
}

bool createLike(const std::string& path, const std::string& like, DbFile& file) {
    struct stat model {};
    if (::stat(like.c_str(), &model) != 0)
        refused("cannot create file", like, gen::kCreate, errno);
    mode_t mode = model.st_mode & 0666;
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0 && errno == EEXIST)
        return false;
    if (fd < 0)
        refused("cannot create file", path, gen::kCreate, errno);
    // The umask took bits the file it belongs to has; a folder without the set-group bit gave the
    // maker's group. A member of the group may hand the file to it; anything else keeps the
    // maker's group, and the bits still say what the group may do.
    [[maybe_unused]] int grouped = ::fchown(fd, uid_t(-1), model.st_gid);
    ::fchmod(fd, mode);
    file = DbFile::adopt(fd, path, false);
    return true;
}

}  // namespace host::db
