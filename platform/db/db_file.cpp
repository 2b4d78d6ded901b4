#include "platform/db/db_file.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <tuple>
#include <utility>

#include "platform/core/error.h"
#include "platform/db/db_error.h"
#include "platform/db/file_access.h"
#include "platform/db/kept_descriptors.h"
#include "platform/db/lock_wait.h"
#include "platform/db/sole_opener_lease.h"

namespace host::db {

namespace {

// The kernel caches a file in pieces as large as the writes that filled them (up to megabytes), and
// every later write, however small, walks the whole piece it falls into: written in one call, a bulk
// load would make each later change of a record or an index page cost as much as writing megabytes.
// Pieces of 64 KB keep that walk short.
constexpr size_t kLargestWrite = 64 << 10;

FaultInjector& injector() {
    static FaultInjector instance;
    return instance;
}

// The device and inode of a file, or zeros. Its times are not asked: once a file's times were
// asked, the kernel gives its next change a finer time stamp, and every file's later changes one
// too, so the log's inode would be written again with the flush of each commit (and a file server's
// client would first send the file's changes to the server). Its size is asked, so that such a
// client asks the server again once what it knows of the file is old, as for a whole stat.
std::pair<uint64_t, uint64_t> deviceAndInode(int dirFd, const char* path, int flags) {
    struct statx sx {};
    if (::statx(dirFd, path, flags, STATX_INO | STATX_SIZE, &sx) != 0 || (sx.stx_mask & STATX_INO) == 0)
        return {0, 0};
    return {uint64_t(makedev(sx.stx_dev_major, sx.stx_dev_minor)), uint64_t(sx.stx_ino)};
}

constexpr const char* kWaitTimedOut = "lock wait timed out: another station holds the lock";

[[noreturn]] void failOs(const std::string& what, const std::string& path, int genCode, int osCode) {
    fail(what + ": " + std::strerror(osCode), path, genCode, osCode);
}

bool injected(const char* operation, const std::string& path) {
    return injector() && !injector()(operation, path);
}

void checkFault(const char* operation, const std::string& path) {
    if (injected(operation, path))
        failOs(std::string("injected failure of ") + operation, path, gen::kWrite, EIO);
}

}  // namespace

void setFaultInjector(FaultInjector fi) {
    injector() = std::move(fi);
}

void faultPoint(const char* operation, const std::string& path) {
    checkFault(operation, path);
}

namespace {

std::atomic<int64_t> lockWaitMs{5000};

thread_local bool lockWaitSpent = false;

}  // namespace

std::chrono::milliseconds lockWaitLimit() {
    return std::chrono::milliseconds(lockWaitMs.load(std::memory_order_relaxed));
}

std::chrono::milliseconds setLockWaitLimit(std::chrono::milliseconds limit) {
    return std::chrono::milliseconds(lockWaitMs.exchange(limit.count(), std::memory_order_relaxed));
}

LockWaitSpent::LockWaitSpent() : before_(std::exchange(lockWaitSpent, true)) {}

LockWaitSpent::~LockWaitSpent() {
    lockWaitSpent = before_;
}

namespace {

// A file whose lease another station holds answers a non-blocking open at once (having begun the
// lease's break); the open that waits for the holder to give the lease up waits in the kernel, which
// lets it in by itself only after the lease break time (45 seconds). So the wait is the lock wait's,
// and made again often: a holder in this process gives the lease up in a signal's handler, which some
// runtimes run only once the call the signal interrupted has returned. The file is looked at first
// without opening it (nothing followed that flags do not follow, nothing waited for) and opened from
// that look, which is the same file: a pipe renamed over the name meanwhile cannot hold the open.
int openLeased(const std::string& path, int flags) {
    int at = ::open(path.c_str(), O_PATH | O_CLOEXEC | (flags & O_NOFOLLOW));
    if (at < 0)
        return -1;
    struct stat st {};
    if (::fstat(at, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(at);
        errno = ENXIO;
        return -1;
    }
    std::string self = "/proc/self/fd/" + std::to_string(at);
    int fd = -1;
    int err = waitForLock(
        [&] {
            fd = ::open(self.c_str(), flags & ~(O_NOFOLLOW | O_NONBLOCK));
            return fd < 0 ? -1 : 0;
        },
        lockWaitLimit(), std::chrono::milliseconds(10));
    ::close(at);
    if (err == EWOULDBLOCK) {
        std::string holder = SoleOpenerLease::holderOf(uint64_t(st.st_dev), uint64_t(st.st_ino));
        fail("another station has the table open alone and did not let another open it within the lock "
             "wait" + (holder.empty() ? std::string() : " (" + holder + ")") + "; try again later",
             path, gen::kSharing, EAGAIN);
    }
    errno = err;
    return err == 0 ? fd : -1;
}

}  // namespace

int openWithoutHanging(const std::string& path, int flags) {
    // The flag stays on the description: a regular file, the only kind every caller goes on with,
    // is read, written, locked, synced and mapped alike with it (only an open or a truncation by its
    // name, which waits for another's lease, heeds it), and clearing it cost a call for each file.
    int fd = ::open(path.c_str(), flags | O_NONBLOCK);
    if (fd < 0 && errno == EWOULDBLOCK)
        return openLeased(path, flags);
    return fd;
}

DbFile DbFile::open(const std::string& path, OpenMode mode) {
    bool ro = mode == OpenMode::ReadOnly;
    int fd = openWithoutHanging(path, (ro ? O_RDONLY : O_RDWR) | O_CLOEXEC);
    if (fd < 0)
        failAccess("cannot open file", path, gen::kOpen, errno, !ro);
    DbFile file(fd, path, ro);
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        failOs("cannot read the file's state", path, gen::kOpen, errno);
    if (!S_ISREG(st.st_mode))
        fail("refused: no regular file stands where a file of the table belongs", path, gen::kCorruption);
    file.noteChecked(st);
    return file;
}

DbFile DbFile::create(const std::string& path) {
    checkFault("create", path);
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        failAccess("cannot create file", path, gen::kCreate, errno, true);
    return DbFile(fd, path, false);
}

DbFile DbFile::createNew(const std::string& path) {
    checkFault("create", path);
    // For its maker alone: whoever opened it before it got its access would keep the descriptor.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        failAccess("cannot create file", path, gen::kCreate, errno, true);
    return DbFile(fd, path, false);
}

DbFile::DbFile(DbFile&& other) noexcept
    : fd_(other.fd_),
      path_(std::move(other.path_)),
      readOnly_(other.readOnly_),
      syncError_(other.syncError_),
      unsynced_(other.unsynced_),
      device_(other.device_),
      inode_(other.inode_),
      sizeWhenChecked_(other.sizeWhenChecked_),
      lengthAtLastFlush_(other.lengthAtLastFlush_),
      flushCarriesDevice_(other.flushCarriesDevice_),
      watch_(std::move(other.watch_)),
      keepAtClose_(other.keepAtClose_),
      heldLocks_(std::move(other.heldLocks_)),
      heldLocksUnknown_(other.heldLocksUnknown_),
      writes_(other.writes_) {
    other.fd_ = -1;
    other.keepAtClose_ = false;
}

DbFile& DbFile::operator=(DbFile&& other) noexcept {
    if (this != &other) {
        close();
        fd_ = other.fd_;
        path_ = std::move(other.path_);
        readOnly_ = other.readOnly_;
        syncError_ = other.syncError_;
        unsynced_ = other.unsynced_;
        device_ = other.device_;
        inode_ = other.inode_;
        sizeWhenChecked_ = other.sizeWhenChecked_;
        lengthAtLastFlush_ = other.lengthAtLastFlush_;
        flushCarriesDevice_ = other.flushCarriesDevice_;
        watch_ = std::move(other.watch_);
        keepAtClose_ = other.keepAtClose_;
        heldLocks_ = std::move(other.heldLocks_);
        heldLocksUnknown_ = other.heldLocksUnknown_;
        writes_ = other.writes_;
        other.fd_ = -1;
        other.keepAtClose_ = false;
    }
    return *this;
}

DbFile::~DbFile() {
    close();
}

void DbFile::close() {
    if (std::shared_ptr<WriteWatch> watch = std::exchange(watch_, nullptr); watch && fd_ >= 0)
        watch->closing(*this);
    if (fd_ >= 0 && !(keepAtClose_ && keepDescription()))
        ::close(fd_);
    fd_ = -1;
    keepAtClose_ = false;
    heldLocks_.clear();
    heldLocksUnknown_ = false;
    device_ = 0;
    inode_ = 0;
    sizeWhenChecked_ = 0;
    lengthAtLastFlush_.reset();
    flushCarriesDevice_ = -1;
}

bool DbFile::keepDescription() noexcept {
    // A flush that failed is this description's to report, and no later open's. The watch was told
    // (an index's lease given up); what locks are still held go as a close would let them go.
    if (syncError_ != 0 || inode_ == 0)
        return false;
    if (!heldLocks_.empty() || heldLocksUnknown_) {
        struct flock fl {};
        fl.l_type = F_UNLCK;
        fl.l_whence = SEEK_SET;
        if (::fcntl(fd_, F_OFD_SETLK, &fl) != 0)
            return false;
    }
    host::db::keepDescription(fd_, path_, readOnly_, {device_, inode_});
    return true;
}

void DbFile::noteLocked(uint64_t offset, uint64_t length) {
    if (!keepAtClose_)
        return;
    std::pair<uint64_t, uint64_t> range{offset, length == 0 ? UINT64_MAX : offset + length};
    try {
        if (std::find(heldLocks_.begin(), heldLocks_.end(), range) == heldLocks_.end())
            heldLocks_.push_back(range);
    } catch (...) {
        heldLocksUnknown_ = true;
    }
}

void DbFile::noteUnlocked(uint64_t offset, uint64_t length) {
    if (!keepAtClose_ || heldLocks_.empty())
        return;
    uint64_t begin = offset;
    uint64_t end = length == 0 ? UINT64_MAX : offset + length;
    try {
        std::vector<std::pair<uint64_t, uint64_t>> rest;
        rest.reserve(heldLocks_.size() + 1);
        for (auto [b, e] : heldLocks_) {
            if (e <= begin || b >= end) {
                rest.emplace_back(b, e);
                continue;
            }
            if (b < begin)
                rest.emplace_back(b, begin);
            if (e > end)
                rest.emplace_back(end, e);
        }
        heldLocks_ = std::move(rest);
    } catch (...) {
        heldLocksUnknown_ = true;
    }
}

DbFile DbFile::duplicate() const {
    int fd = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
    if (fd < 0)
        failOs("cannot keep the file open", path_, gen::kOpen, errno);
    DbFile copy(fd, path_, true);
    copy.device_ = device_;
    copy.inode_ = inode_;
    copy.sizeWhenChecked_ = sizeWhenChecked_;
    return copy;
}

std::pair<uint64_t, uint64_t> DbFile::identity() const {
    if (inode_ == 0)
        std::tie(device_, inode_) = deviceAndInode(fd_, "", AT_EMPTY_PATH);
    return {device_, inode_};
}

void DbFile::noteChecked(const struct stat& st) {
    device_ = uint64_t(st.st_dev);
    inode_ = uint64_t(st.st_ino);
    sizeWhenChecked_ = uint64_t(st.st_size);
}

bool DbFile::stillNamedByPath() const {
    // The inode of an open file is given to no other file while it is open: a path that names the
    // same one names this file.
    auto [device, inode] = identity();
    return inode != 0 && deviceAndInode(AT_FDCWD, path_.c_str(), 0) == std::pair(device, inode);
}

bool DbFile::removed() const {
    struct statx sx {};
    return ::statx(fd_, "", AT_EMPTY_PATH, STATX_NLINK, &sx) == 0 && (sx.stx_mask & STATX_NLINK) != 0 &&
           sx.stx_nlink == 0;
}

size_t DbFile::readAt(uint64_t offset, std::span<char> data) const {
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::pread(fd_, data.data() + done, data.size() - done, off_t(offset + done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            failOs("cannot read file", path_, gen::kRead, errno);
        }
        if (n == 0)
            break;
        done += size_t(n);
    }
    return done;
}

void DbFile::writeAt(uint64_t offset, std::span<const char> data) {
    aboutToWrite();
    checkFault("write", path_);
    unsynced_ = true;
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::pwrite(fd_, data.data() + done, std::min(data.size() - done, kLargestWrite),
                             off_t(offset + done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            failOs("cannot write file", path_, gen::kWrite, errno);
        }
        done += size_t(n);
    }
}

void DbFile::writeAtLeavingFlush(uint64_t offset, std::span<const char> data) {
    const bool unsynced = unsynced_;
    writeAt(offset, data);
    unsynced_ = unsynced;
}

void DbFile::writeZerosAt(uint64_t offset, size_t count) {
    aboutToWrite();
    checkFault("write", path_);
    unsynced_ = true;
    // Every piece comes from one small block of zeros: a buffer of them would be fresh pages to clear
    // and fault in. At most one piece of kLargestWrite a call, as writeAt's.
    static const char kZeros[4096] = {};
    size_t done = 0;
    while (done < count) {
        iovec pieces[kLargestWrite / sizeof kZeros];
        int n = 0;
        size_t bytes = 0;
        for (size_t at = done; at < count && bytes < kLargestWrite; ++n) {
            pieces[n] = {const_cast<char*>(kZeros), std::min({sizeof kZeros, count - at, kLargestWrite - bytes})};
            at += pieces[n].iov_len;
            bytes += pieces[n].iov_len;
        }
        ssize_t written = ::pwritev(fd_, pieces, n, off_t(offset + done));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            failOs("cannot write file", path_, gen::kWrite, errno);
        }
        done += size_t(written);
    }
}

void DbFile::writingThroughMapping() {
    aboutToWrite();
    checkFault("write", path_);
    unsynced_ = true;
}

uint64_t DbFile::size() const {
    off_t end = ::lseek(fd_, 0, SEEK_END);
    if (end < 0)
        failOs("cannot read file size", path_, gen::kRead, errno);
    return uint64_t(end);
}

uint64_t DbFile::dataEnd(uint64_t from) const {
    off_t hole = ::lseek(fd_, off_t(from), SEEK_HOLE);
    // A file system that cannot tell holes answers the file's end; an offset past it, ENXIO.
    return hole < 0 ? from : uint64_t(hole);
}

void DbFile::truncate(uint64_t length) {
    aboutToWrite();
    checkFault("truncate", path_);
    unsynced_ = true;
    if (::ftruncate(fd_, off_t(length)) != 0)
        failOs("cannot truncate file", path_, gen::kWrite, errno);
}

void DbFile::sync() {
    syncTogether({this});
}

void DbFile::startWriteOut() {
    // A failure here is the flush's to tell: it writes and waits for everything again.
    if (fd_ >= 0 && unsynced_)
        ::sync_file_range(fd_, 0, 0, SYNC_FILE_RANGE_WRITE);
}

void DbFile::writeBackEveryPage() {
    if (fd_ < 0 || syncError_ != 0)
        return;
    if (::sync_file_range(fd_, 0, 0,
                          SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER) != 0)
        syncError_ = errno;
}

bool DbFile::flushCarriesDevice() const {
    // ext4 ends every flush of a file, also one with nothing of its own to write, by emptying the
    // disk's cache (unless mounted without barriers, where no flush empties it), and overwrites
    // blocks in place. A copy-on-write file system (btrfs) writes new blocks and their metadata for
    // every write, and a network file system's server commits each file on its own flush: there each
    // file is flushed itself.
    if (flushCarriesDevice_ < 0) {
        struct statfs fs {};
        flushCarriesDevice_ = ::fstatfs(fd_, &fs) == 0 && fs.f_type == EXT4_SUPER_MAGIC;
    }
    return flushCarriesDevice_ == 1;
}

bool DbFile::ridesOnFlushOf(const DbFile& carrier) const {
    // Written back, writes in place need no metadata of the file, which only its own flush would
    // commit: not where it grew (its size) or filled a hole (its allocation) since its last flush.
    // The first hole answers both: the file's end where it has none.
    if (!lengthAtLastFlush_ || identity().first != carrier.identity().first || identity().first == 0)
        return false;
    off_t hole = ::lseek(fd_, 0, SEEK_HOLE);
    return hole >= 0 && uint64_t(hole) == *lengthAtLastFlush_;
}

void syncTogether(const std::vector<DbFile*>& files) {
    // After a failed flush the kernel may have dropped the unwritten pages and marked them clean, so
    // a second flush would succeed without them: the failure stays until the file is opened again.
    // The checks and the test hook come first, for every file, before any flush begins.
    std::vector<DbFile*> due;
    for (DbFile* f : files) {
        if (f->syncError_ != 0)
            failOs("an earlier flush to disk failed; open the file again", f->path_, gen::kWrite,
                   f->syncError_);
        if (!f->unsynced_)
            continue;
        if (injected("sync", f->path_)) {
            f->syncError_ = EIO;
            failOs("cannot flush file to disk", f->path_, gen::kWrite, EIO);
        }
        due.push_back(f);
    }
    // Writeback of every file starts first, so that the disk works on all of them at once; the
    // flushes after it mostly wait for writes already under way. (No helper threads: this also
    // runs in processes forked from threaded ones.) A single file has nothing to overlap with here:
    // a commit's log starts its own write-out (startWriteOut) where it has bindings to write meanwhile.
    for (DbFile* f : due)
        if (f->watch_)
            f->watch_->beforeFlush(*f);
    // A rider is written out and waited for before the first file's flush begins: the disk keeps
    // what it completed before a flush of its cache.
    std::vector<bool> rides(due.size(), false);
    if (due.size() > 1 && due[0]->flushCarriesDevice())
        for (size_t i = 1; i < due.size(); ++i)
            rides[i] = due[i]->ridesOnFlushOf(*due[0]);
    if (due.size() > 1)
        for (size_t i = 0; i < due.size(); ++i)
            if (!rides[i])
                ::sync_file_range(due[i]->fd_, 0, 0, SYNC_FILE_RANGE_WRITE);
    std::vector<int> errors(due.size(), 0);
    for (size_t i = 0; i < due.size(); ++i)
        if (rides[i] && ::sync_file_range(due[i]->fd_, 0, 0,
                                          SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE |
                                              SYNC_FILE_RANGE_WAIT_AFTER) != 0)
            errors[i] = errno;
    for (size_t i = 0; i < due.size(); ++i)
        if (!rides[i] && ::fdatasync(due[i]->fd_) != 0)
            errors[i] = errno;
    // Without the first file's flush nothing a rider wrote is known to be on the disk.
    for (size_t i = 1; i < due.size(); ++i)
        if (rides[i] && errors[i] == 0)
            errors[i] = errors[0];
    DbFile* failed = nullptr;
    for (size_t i = 0; i < due.size(); ++i) {
        if (errors[i] != 0) {
            due[i]->syncError_ = errors[i];
            if (!failed)
                failed = due[i];
        } else {
            due[i]->unsynced_ = false;
        }
    }
    if (failed)
        failOs("cannot flush file to disk", failed->path_, gen::kWrite, failed->syncError_);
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
    if (lockCommand(fd_, F_OFD_SETLK, type, offset, length) == 0) {
        noteLocked(offset, length);
        return true;
    }
    if (errno == EAGAIN || errno == EACCES)
        return false;
    failOs("cannot lock file", path_, gen::kSharing, errno);
}

bool DbFile::heldByOthers(uint64_t offset, uint64_t length, bool exclusive) const {
    // A shared lock asked for meets only the exclusive locks of others; an exclusive one meets all.
    struct flock fl {};
    fl.l_type = exclusive ? F_RDLCK : F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = off_t(offset);
    fl.l_len = off_t(length);
    fl.l_pid = 0;
    if (::fcntl(fd_, F_OFD_GETLK, &fl) != 0)
        failOs("cannot test a lock of the file", path_, gen::kSharing, errno);
    return fl.l_type != F_UNLCK;
}

void DbFile::lock(uint64_t offset, uint64_t length, bool exclusive) {
    if (tryLock(offset, length, exclusive))
        return;
    if (lockWaitSpent)
        failOs(kWaitTimedOut, path_, gen::kSharing, EAGAIN);
    // Tests hear that this description is about to wait for another holder.
    checkFault("wait", path_);
    struct flock fl {};
    fl.l_type = exclusive && !readOnly_ ? F_WRLCK : F_RDLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = off_t(offset);
    fl.l_len = off_t(length);
    int err = waitForLock([&] { return ::fcntl(fd_, F_OFD_SETLKW, &fl); }, lockWaitLimit());
    if (err == 0)
        noteLocked(offset, length);
    if (err == EWOULDBLOCK)
        failOs(kWaitTimedOut, path_, gen::kSharing, EAGAIN);
    if (err != 0)
        failOs("cannot lock file", path_, gen::kSharing, err);
}

void DbFile::lockOnceMore(uint64_t offset, uint64_t length) {
    if (!tryLock(offset, length))
        failOs(kWaitTimedOut, path_, gen::kSharing, EAGAIN);
}

void DbFile::unlock(uint64_t offset, uint64_t length) {
    if (lockCommand(fd_, F_OFD_SETLK, F_UNLCK, offset, length) == 0)
        noteUnlocked(offset, length);
}

namespace {

// Puts temp in place under a name that must not exist yet. Where the file system cannot rename
// without replacing, a second hard link does the same: it too fails when the name is taken.
int placeAsNew(const std::string& temp, const std::string& path) {
    if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    if (::link(temp.c_str(), path.c_str()) != 0)
        return errno;
    ::unlink(temp.c_str());
    return 0;
}

}  // namespace

std::string temporaryNameBeside(const std::string& path) {
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device entropy;
    std::uniform_int_distribution<int> pick(0, sizeof kLetters - 2);
    std::string name = path + ".tmp";
    for (int i = 0; i < 12; ++i)
        name += kLetters[pick(entropy)];
    return name;
}

void replaceWhole(const std::string& path, const std::string& what,
                  const std::function<void(DbFile& temp)>& fill, bool keepExisting,
                  const files::AccessList* model) {
    // Made exclusively under a name nobody can lay a link for beforehand: a link laid there would
    // have this write into the link's target and then put the link in place of the shared file.
    DbFile file;
    std::string temp;
    for (int attempt = 0; !file.isOpen(); ++attempt) {
        temp = temporaryNameBeside(path);
        try {
            file = DbFile::createNew(temp);
        } catch (const Error& e) {
            if (e.osCode != EEXIST || attempt == 99)
                throw;
        }
    }
    try {
        giveAccess(file.fd(), path, model, !keepExisting);
        fill(file);
        file.close();
    } catch (...) {
        file.close();
        ::unlink(temp.c_str());
        throw;
    }
    int err = keepExisting ? placeAsNew(temp, path) : ::rename(temp.c_str(), path.c_str()) == 0 ? 0 : errno;
    if (err != 0) {
        ::unlink(temp.c_str());
        // In a folder with the sticky bit only the file's owner may replace it: whoever keeps the
        // data needs to know whose file stands there.
        std::string refused = err == EACCES || err == EPERM ? refusedReplacement(path) : std::string();
        throw Error(refused.empty() ? what : what + ": " + std::strerror(err) + "; " + refused, path,
                    gen::kCreate, err);
    }
    syncDirectoryOf(path);
}

void syncDirectoryOf(const std::string& path) {
    // A new name survives a crash of the machine only once its directory is on disk too.
    size_t slash = path.rfind('/');
    std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    checkFault("syncdir", dir);
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        failOs("cannot open directory", dir, gen::kOpen, errno);
    int rc = ::fsync(fd);
    int err = errno;
    ::close(fd);
    // Some file systems cannot flush a directory; they keep names safe by other means.
    if (rc != 0 && err != EINVAL && err != ENOTSUP)
        failOs("cannot flush directory to disk", dir, gen::kWrite, err);
}

}  // namespace host::db
