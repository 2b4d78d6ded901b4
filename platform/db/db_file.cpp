#include "platform/db/db_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/core/error.h"

namespace host::db {

namespace {

FaultInjector& injector() {
    static FaultInjector instance;
    return instance;
}

// Generic codes of the runtime for file errors.
constexpr int kGenCreate = 20;
constexpr int kGenOpen = 21;
constexpr int kGenRead = 23;
constexpr int kGenWrite = 24;

[[noreturn]] void fail(const std::string& what, const std::string& path, int genCode, int osCode) {
    throw Error(what + ": " + std::strerror(osCode), path, genCode, osCode);
}

void checkFault(const char* operation, const std::string& path) {
    if (injector() && !injector()(operation, path))
        fail(std::string("injected failure of ") + operation, path, kGenWrite, EIO);
}

}  // namespace

void setFaultInjector(FaultInjector fi) {
    injector() = std::move(fi);
}

DbFile DbFile::open(const std::string& path, OpenMode mode) {
    bool ro = mode == OpenMode::ReadOnly;
    int fd = ::open(path.c_str(), (ro ? O_RDONLY : O_RDWR) | O_CLOEXEC);
    if (fd < 0)
        fail("cannot open file", path, kGenOpen, errno);
    return DbFile(fd, path, ro);
}

DbFile DbFile::create(const std::string& path) {
    checkFault("create", path);
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        fail("cannot create file", path, kGenOpen, errno);
    return DbFile(fd, path, false);
}

DbFile::DbFile(DbFile&& other) noexcept
    : fd_(other.fd_), path_(std::move(other.path_)), readOnly_(other.readOnly_) {
    other.fd_ = -1;
}

DbFile& DbFile::operator=(DbFile&& other) noexcept {
    if (this != &other) {
        close();
        fd_ = other.fd_;
        path_ = std::move(other.path_);
        readOnly_ = other.readOnly_;
        other.fd_ = -1;
    }
    return *this;
}

DbFile::~DbFile() {
    close();
}

void DbFile::close() {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

size_t DbFile::readAt(uint64_t offset, std::span<char> data) const {
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::pread(fd_, data.data() + done, data.size() - done, off_t(offset + done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail("cannot read file", path_, kGenRead, errno);
        }
        if (n == 0)
            break;
        done += size_t(n);
    }
    return done;
}

void DbFile::writeAt(uint64_t offset, std::span<const char> data) {
    checkFault("write", path_);
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::pwrite(fd_, data.data() + done, data.size() - done, off_t(offset + done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail("cannot write file", path_, kGenWrite, errno);
        }
        done += size_t(n);
    }
}

uint64_t DbFile::size() const {
    off_t end = ::lseek(fd_, 0, SEEK_END);
    if (end < 0)
        fail("cannot read file size", path_, kGenRead, errno);
    return uint64_t(end);
}

void DbFile::truncate(uint64_t length) {
    checkFault("truncate", path_);
    if (::ftruncate(fd_, off_t(length)) != 0)
        fail("cannot truncate file", path_, kGenWrite, errno);
}

void DbFile::sync() {
    checkFault("sync", path_);
    if (::fdatasync(fd_) != 0)
        fail("cannot flush file to disk", path_, kGenWrite, errno);
}

namespace {

int lockCommand(int fd, int cmd, short type, uint64_t offset, uint64_t length) {
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = off_t(offset);
    fl.l_len = off_t(length);
    fl.l_pid = 0;  // required to be 0 for open-file-description locks
    int rc;
    do {
        rc = ::fcntl(fd, cmd, &fl);
    } while (rc != 0 && errno == EINTR);
    return rc;
}

}  // namespace

bool DbFile::tryLock(uint64_t offset, uint64_t length, bool exclusive) {
    // A read-only descriptor cannot hold a write lock; a shared lock serves the same purpose for it.
    short type = exclusive && !readOnly_ ? F_WRLCK : F_RDLCK;
    if (lockCommand(fd_, F_OFD_SETLK, type, offset, length) == 0)
        return true;
    if (errno == EAGAIN || errno == EACCES)
        return false;
    fail("cannot lock file", path_, Error::kSharingViolation, errno);
}

void DbFile::lock(uint64_t offset, uint64_t length, bool exclusive) {
    short type = exclusive && !readOnly_ ? F_WRLCK : F_RDLCK;
    if (lockCommand(fd_, F_OFD_SETLKW, type, offset, length) != 0)
        fail("cannot lock file", path_, Error::kSharingViolation, errno);
}

void DbFile::unlock(uint64_t offset, uint64_t length) {
    lockCommand(fd_, F_OFD_SETLK, F_UNLCK, offset, length);
}

void replaceWhole(const std::string& path, const std::string& what,
                  const std::function<void(const std::string& temp)>& fill) {
    std::string temp = path + ".tmp" + std::to_string(::getpid());
    try {
        fill(temp);
    } catch (...) {
        ::unlink(temp.c_str());
        throw;
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        int err = errno;
        ::unlink(temp.c_str());
        throw Error(what, path, kGenCreate, err);
    }
}

}  // namespace host::db
