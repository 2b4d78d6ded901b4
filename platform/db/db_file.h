#pragma once
// The one seam between the database engine and the file system. Every read, write, sync and lock of a
// table or index file goes through a DbFile, so that tests can make the n-th operation fail
// (FaultInjector) and see the engine report it instead of passing it off as success.

#include <sys/stat.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace host::files {
class AccessList;
}

namespace host::db {

enum class OpenMode { ReadOnly, ReadWrite };

class DbFile;

// Hears of a description's writes (table_state.h): before each write, cut or write through a
// mapping, before each flush, and before the description closes. None may throw.
class WriteWatch {
public:
    virtual ~WriteWatch() = default;
    virtual void beforeWrite(const DbFile& file) noexcept = 0;
    virtual void beforeFlush(const DbFile& file) noexcept = 0;
    virtual void closing(const DbFile& file) noexcept = 0;
};

class DbFile {
public:
    // Opens an existing file, following a link at its name, without hanging (openWithoutHanging);
    // throws host::Error naming the file and the OS code on failure, and the damage error (32) for
    // anything but a regular file (a pipe, a device, a directory).
    static DbFile open(const std::string& path, OpenMode mode);
    // Creates the file or truncates an existing one, for reading and writing.
    static DbFile create(const std::string& path);
    // Creates a file that must not exist yet (not even as a link, which is never followed), for
    // reading and writing, readable and writable by its maker alone (giveAccess gives it more);
    // throws host::Error, with the OS code EEXIST when the name is taken.
    static DbFile createNew(const std::string& path);
    // Takes over a descriptor opened elsewhere (with flags open() does not give), under path's name.
    static DbFile adopt(int fd, std::string path, bool readOnly) {
        return DbFile(fd, std::move(path), readOnly);
    }

    // Another descriptor of this open file description, read-only, knowing what this one knows of
    // the file (its identity, its size when checked); throws host::Error on failure.
    DbFile duplicate() const;

    DbFile() = default;
    DbFile(DbFile&& other) noexcept;
    DbFile& operator=(DbFile&& other) noexcept;
    DbFile(const DbFile&) = delete;
    DbFile& operator=(const DbFile&) = delete;
    ~DbFile();

    bool isOpen() const { return fd_ >= 0; }
    const std::string& path() const { return path_; }
    bool readOnly() const { return readOnly_; }

    // Reads up to data.size() bytes at offset; answers the count read (short at the end of the file).
    size_t readAt(uint64_t offset, std::span<char> data) const;
    // Writes all of data at offset or throws host::Error.
    void writeAt(uint64_t offset, std::span<const char> data);
    // As writeAt, but the next sync flushes the file for it only where something else was written
    // since the last flush: bytes that serve only while this machine's kernel holds them (a crash of
    // the machine makes them moot), which a flush of their own would only cost.
    void writeAtLeavingFlush(uint64_t offset, std::span<const char> data);
    // Writes `count` zero bytes at offset, in one call where they fit in one, or throws host::Error:
    // zeros that need no buffer of their own.
    void writeZerosAt(uint64_t offset, size_t count);
    uint64_t size() const;
    // Where the data that begins at `from` ends: the first hole at or after it, else the file's end.
    // One call.
    uint64_t dataEnd(uint64_t from) const;
    void truncate(uint64_t length);
    // Flushes the file's data to the disk; throws on failure. A failure is latched: every later sync of
    // this DbFile fails too, as the data it should have flushed may be lost. Nothing to do when this
    // DbFile wrote nothing since its last flush.
    void sync();
    // Has the disk begin writing what this file wrote, without waiting: a sync() that follows then
    // mostly waits for writes already under way. Changes nothing the sync does or tells.
    void startWriteOut();
    // Writes back every page of the file that anyone left dirty (this description's writes, other
    // stations', another program's stores through a mapping it keeps) and waits for it. A page
    // written back is write-protected in every mapping, so that another program's next store through
    // one faults, which moves the file's change time; a store into a page its mapping made writable
    // before moves nothing. A change time asked after this call is moved by every later write. A
    // failure is latched as a failed flush's: the error it met is this description's to tell.
    void writeBackEveryPage();
    bool unsynced() const { return unsynced_; }
    // The next sync flushes the file even when this description wrote nothing: what other
    // descriptions (other processes) wrote to it must reach the disk too.
    void markWritten() { unsynced_ = true; }
    // Where the file ended at its last flush, its size and allocation unchanged since, as its writer
    // knows (only writes in place reached it): syncTogether may then have another file's flush carry
    // it. Forgotten (none) where that is no longer known.
    void noteLengthAtLastFlush(std::optional<uint64_t> length) { lengthAtLastFlush_ = length; }
    // Before a write through a mapping of the file: the fault seam hears it as a write (and may fail
    // it, as writeAt), and the next sync flushes it.
    void writingThroughMapping();
    // The watch hears of every write of this description from now on, and of its close; moved with
    // it. None: no watch.
    void watchWrites(std::shared_ptr<WriteWatch> watch) { watch_ = std::move(watch); }
    // Its close keeps the description open for the next open of the same file by the same name in
    // this process (kept_descriptors.h), its locks released and its watch told as a close does: for an
    // index's description alone, marked before its first lock. Not where a flush of it failed, nor
    // where a lock could not be released.
    void keepAtClose() { keepAtClose_ = true; }
    void close();
    // The open file's device and inode, asked once: the file of an open description does not change.
    std::pair<uint64_t, uint64_t> identity() const;
    // What a check of the open file found (its state as fstat gives it): its identity then needs no
    // call, and its size then is known (sizeWhenChecked).
    void noteChecked(const struct stat& st);
    // The file's size when it was checked after its open (noteChecked); 0 when it was not. A size
    // asked for no call: another station may have made the file longer since, or another program
    // shorter.
    uint64_t sizeWhenChecked() const { return sizeWhenChecked_; }
    // Whether the path still names this open file: not removed, not replaced by another file put in
    // place by a rename. One call each time.
    bool stillNamedByPath() const;
    // Whether the open file has lost its last name (removed by another process). One call.
    bool removed() const;

    // Byte-range locks on the open file description (F_OFD_SETLK): two DbFiles on one file, even in one
    // process, conflict like two processes. tryLock answers false when another holder has the range.
    bool tryLock(uint64_t offset, uint64_t length, bool exclusive = true);
    // Waits until the range is free, at most lockWaitLimit(); then throws the retryable sharing error
    // (generic code 71).
    void lock(uint64_t offset, uint64_t length, bool exclusive = true);
    // An exclusive lock whose wait reached the limit before: only tried once more, and where another
    // holder still has it, the same error as that wait's.
    void lockOnceMore(uint64_t offset, uint64_t length);
    void unlock(uint64_t offset, uint64_t length);
    // Whether another holder (another description) has any lock in the range, or with exclusive an
    // exclusive one; takes none.
    bool heldByOthers(uint64_t offset, uint64_t length, bool exclusive = false) const;

    int fd() const { return fd_; }

    // How many writes, cuts and writes through a mapping this DbFile has begun since its open: bytes
    // kept from a read are what the file holds only while it has not moved (and nobody else writes).
    uint64_t writes() const { return writes_; }

private:
    DbFile(int fd, std::string path, bool readOnly) : fd_(fd), path_(std::move(path)), readOnly_(readOnly) {}

    int fd_ = -1;
    std::string path_;
    bool readOnly_ = false;
    int syncError_ = 0;            // the OS code of a failed sync, latched
    bool unsynced_ = false;        // written or cut since the last flush
    mutable uint64_t device_ = 0;  // of the open file, once asked
    mutable uint64_t inode_ = 0;
    uint64_t sizeWhenChecked_ = 0;
    std::optional<uint64_t> lengthAtLastFlush_;
    mutable int flushCarriesDevice_ = -1;  // asked once: see carriesFlushOf
    std::shared_ptr<WriteWatch> watch_;
    bool keepAtClose_ = false;
    // The ranges [begin, end) this description holds locks on, where its close keeps it; a range may
    // be listed twice.
    std::vector<std::pair<uint64_t, uint64_t>> heldLocks_;
    bool heldLocksUnknown_ = false;  // a lock taken could not be noted
    uint64_t writes_ = 0;

    // Notes the locks taken or released (where the close keeps the description).
    void noteLocked(uint64_t offset, uint64_t length);
    void noteUnlocked(uint64_t offset, uint64_t length);
    // Hands the description to the keeping, holding no lock; false where it must be closed.
    bool keepDescription() noexcept;

    // Counts the write about to be made (also one that then fails: its bytes may be half there) and
    // tells the watch.
    void aboutToWrite() {
        ++writes_;
        if (watch_)
            watch_->beforeWrite(*this);
    }

    // Whether this file's flush also makes durable what other files of its device wrote in place and
    // the disk has completed (see syncTogether); one call, asked once.
    bool flushCarriesDevice() const;
    // Whether this file, written in place only since its last flush, may ride on the flush of
    // carrier: one call.
    bool ridesOnFlushOf(const DbFile& carrier) const;

    friend void syncTogether(const std::vector<DbFile*>& files);
};

// Flushes several files together, each as sync() does: the writeback of all of them starts before
// the first flush waits, so that a commit waits for the disk about once instead of once a file.
// A file after the first that only had writes in place since its last flush
// (noteLengthAtLastFlush) and lies on the first one's disk is written out and waited for, and the
// first one's flush, which empties the disk's cache, makes it durable with its own: one flush of
// the cache instead of one a file. Throws the first failure, after every flush has ended.
void syncTogether(const std::vector<DbFile*>& files);

// The longest any lock wait of the engine lasts (default 5 seconds). Tests shorten it; answers the
// limit it replaces.
std::chrono::milliseconds lockWaitLimit();
std::chrono::milliseconds setLockWaitLimit(std::chrono::milliseconds limit);

// While one lives, the lock waits of this thread are spent: DbFile::lock only tries the lock, as
// lockOnceMore does, and where another holder has it throws the error of a wait that reached its
// limit. For the steps that follow a wait of their own that ran out (a reader may hold a lock as
// long as it likes): the user meets the sharing error after one lock wait, not after one a lock.
class LockWaitSpent {
public:
    LockWaitSpent();
    ~LockWaitSpent();
    LockWaitSpent(const LockWaitSpent&) = delete;
    LockWaitSpent& operator=(const LockWaitSpent&) = delete;

private:
    bool before_;
};

// Opens path with the open flags given (O_NOFOLLOW among them or not) without hanging on what the
// name leads to: a pipe or a device answers at once (its caller refuses it), and a table whose lease
// another station holds (sole_opener_lease.h) is waited for at most lockWaitLimit(), then refused
// with the retryable sharing error (71, OS code EAGAIN) naming that station. The descriptor answered
// may keep the non-blocking flag, which a regular file does not heed in what the engine does with it.
// Answers -1 with errno for any other failure of the open.
int openWithoutHanging(const std::string& path, int flags);

// Calls the test hook (below) for a step that writes nothing, such as "opened" between an open and
// its checks; throws the injected failure (EIO) when the hook answers false.
void faultPoint(const char* operation, const std::string& path);

// Test hook: called before each write, sync and truncate with the operation's name ("write", "sync",
// "truncate", "create", "syncdir" with the directory's path) and the file's path, before a lock
// waits for another holder ("wait"), after a checked open before its checks ("opened") and between
// those checks on the open file and the last look at its name ("checked"), and before each
// 16 MB piece of a long log record's body is read ("read"); answering false makes the operation fail
// with EIO.
// Not thread-safe to change while files are in use; tests set it and reset it around a case.
using FaultInjector = std::function<bool(const char* operation, const std::string& path)>;
void setFaultInjector(FaultInjector injector);

// path plus ".tmp" and twelve random letters and digits: a name nobody can foresee (and so lay a link
// at beforehand), for a file made beside path and renamed over it.
std::string temporaryNameBeside(const std::string& path);

// Makes a new file appear under path whole or not at all: fill writes the temporary file it is given,
// made beside path under a name nobody can foresee and that did not exist before, and a rename then
// puts it in place, and the directory is synced. The file is open to its maker alone until it has
// the access giveAccess gives it (model's for a file made for another, else the replaced file's,
// else the directory's), which it gets before fill writes a byte. When fill throws, or the rename fails (a
// host::Error with the description what), the temporary file is removed. With keepExisting a file of
// that name, even one that appeared while fill ran, is left alone and the call fails with the OS
// code EEXIST.
void replaceWhole(const std::string& path, const std::string& what,
                  const std::function<void(DbFile& temp)>& fill, bool keepExisting = false,
                  const files::AccessList* model = nullptr);

// Flushes the directory holding path, so that a name created or renamed there survives a crash.
void syncDirectoryOf(const std::string& path);

}  // namespace host::db
