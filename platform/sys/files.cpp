#include "platform/sys/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <utility>
#include <vector>

#include "platform/core/cp850.h"
#include "platform/core/settings.h"
#include "platform/sys/access_list.h"
#include "platform/sys/file_names.h"
#include "platform/sys/folder_trust.h"
#include "platform/sys/own_links.h"

namespace host::files {

namespace {

thread_local int tLastError = 0;

int fail(int code) {
    tLastError = code;
    return -1;
}

bool failed(int code) {
    tLastError = code;
    return false;
}

int succeed() {
    tLastError = 0;
    return 0;
}

// An open descriptor; closed when the last user lets go, so a close from one thread never pulls the
// descriptor from under a read running in another.
struct OpenFile {
    explicit OpenFile(int fd) : fd(fd) {}
    ~OpenFile() { ::close(fd); }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    const int fd;
};

class HandleTable {
public:
    int add(int fd) {
        std::lock_guard lock(mutex_);
        int handle = next_++;
        files_.emplace(handle, std::make_shared<OpenFile>(fd));
        return handle;
    }

    std::shared_ptr<OpenFile> find(int handle) {
        std::lock_guard lock(mutex_);
        auto it = files_.find(handle);
        return it == files_.end() ? nullptr : it->second;
    }

    bool remove(int handle) {
        std::shared_ptr<OpenFile> file;
        std::lock_guard lock(mutex_);
        auto it = files_.find(handle);
        if (it == files_.end())
            return false;
        file = std::move(it->second);
        files_.erase(it);
        return true;
    }

private:
    std::mutex mutex_;
    std::map<int, std::shared_ptr<OpenFile>> files_;
    int next_ = 1;
};

HandleTable& table() {
    static HandleTable instance;
    return instance;
}

std::shared_ptr<OpenFile> lookup(int handle) {
    auto file = table().find(handle);
    if (!file)
        fail(EBADF);
    return file;
}

bool writeAll(int fd, const char* data, size_t size, size_t* written) {
    *written = 0;
    while (*written < size) {
        ssize_t n = ::write(fd, data + *written, size - *written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            tLastError = n < 0 ? errno : ENOSPC;
            return false;
        }
        *written += size_t(n);
    }
    return true;
}

// A prefix or suffix names a file in the given directory, never one elsewhere.
std::string withoutSeparators(std::string_view part) {
    std::string os = cp850::toUtf8(part);
    for (char& c : os)
        if (isSeparator(c))
            c = '_';
    return os;
}

std::string randomLetters(int count) {
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937 rng{std::random_device{}()};
    std::uniform_int_distribution<int> pick(0, sizeof kLetters - 2);
    std::string s;
    for (int i = 0; i < count; ++i)
        s += kLetters[pick(rng)];
    return s;
}

// Creates dir/prefix + random + suffix exclusively, dir counted from the open folder at (or the
// current directory); answers the descriptor and the chosen name part.
int createExclusive(int at, const std::string& osDir, const std::string& prefix, const std::string& suffix,
                    mode_t mode, std::string* chosen) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = prefix + randomLetters(6) + suffix;
        std::string path = osDir.empty() ? name : osDir + (osDir.back() == '/' ? "" : "/") + name;
        int fd = ::openat(at, path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
        if (fd >= 0) {
            *chosen = name;
            return fd;
        }
        if (errno != EEXIST)
            return fail(errno);
    }
    return fail(EEXIST);
}

// A bare table or index name lies in the default path, where the database engine opens and creates it.
bool isTableOrIndexName(std::string_view name) {
    if (name.find_first_of("/\\:") != std::string_view::npos || name.size() < 4)
        return false;
    std::string ext = cp850::upper(name.substr(name.size() - 4));
    return ext == ".DBF" || ext == ".NTX";
}

// Of a file's permission bits, those a file the program writes may have: read and write. A set-ID
// bit would let whoever laid the file run its bytes as the user once the user's save made it the
// user's; an execute bit would make the settings a program.
constexpr mode_t kWrittenBits = 0666;

// Takes every bit but read and write off a file the program is about to write: false when they
// cannot be taken off (another's file).
bool keepsOnlyReadAndWrite(int fd, const struct stat& st) {
    return (st.st_mode & 07777 & ~kWrittenBits) == 0 || ::fchmod(fd, st.st_mode & kWrittenBits) == 0;
}

// Whether the name still leads to the open file st describes, and to it alone, asked once after the
// checks on the open file: a second name of another user's file laid at the name, removed for the
// open file's checks and laid again, shows as a second name here (the file's own first name lies
// beyond the other's reach); another file put at the name, or none, is no file to write either.
bool stillNamedAlone(const OwnPlace& place, const struct stat& st) {
    struct stat now;
    if (::fstatat(place.folder(), place.name().c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0)
        return failed(errno);
    if (now.st_dev != st.st_dev || now.st_ino != st.st_ino)
        return failed(ESTALE);
    return now.st_nlink == 1 || failed(EMLINK);
}

// Whether the open file fd is still reached by the place's name once the folder has settled. A name
// being removed still leads to its file for a moment after the file's count of names has dropped: a
// second name of another file of the user's, laid at the name and taken away over and over, can show
// there as the file's only name, at the open file and at the name alike. Every change of a name holds
// its folder until it is done, and a look-up of a name the folder has never had waits for it; after
// that, a name that was being removed is gone, and the system's entry of the open file says so with
// " (deleted)" after the name it was opened by.
bool settledOnName(int fd, const OwnPlace& place) {
    struct stat st;
    std::string unused = ".settle-" + std::to_string(::getpid()) + "-" + randomLetters(16);
    ::fstatat(place.folder(), unused.c_str(), &st, AT_SYMLINK_NOFOLLOW);
    std::string self = "/proc/self/fd/" + std::to_string(fd);
    char target[PATH_MAX + 16];
    ssize_t length = ::readlink(self.c_str(), target, sizeof target - 1);
    if (length < 0)
        return failed(errno);
    return std::string_view(target, size_t(length)).ends_with("/" + place.name()) || failed(ESTALE);
}

// What lies at path (its last component not followed) whose place a new file is to take.
struct PlaceTaken {
    bool replaces = false;  // a regular file
    struct stat old {};
    AccessList access;
};

// Looks at what lies at path for a new file that is to take its place: a regular file there must be
// one the caller may write, as emptying it would ask (renaming over a file needs no right to write
// it); a folder fails (EISDIR). False, with lastError set.
bool lookAtPlaceTaken(const std::string& path, PlaceTaken& place) {
    const bool hadOld = AccessList::ofPath(path, false, place.access, place.old);
    if (!hadOld && errno != ENOENT)
        return failed(errno);  // an access list not known here is none to drop
    if (hadOld && S_ISDIR(place.old.st_mode))
        return failed(EISDIR);
    place.replaces = hadOld && S_ISREG(place.old.st_mode);
    if (place.replaces && ::faccessat(AT_FDCWD, path.c_str(), W_OK, 0) != 0)
        return failed(errno);
    return true;
}

// The access the new file fd (in folder) is to get: the replaced file's, made for the writer (its
// owner loses nothing by no longer owning it, and nobody gains), or what a new file gets in the
// folder; no right but to read and write in any entry of it. False, with lastError set.
bool accessOfNewFile(int fd, const std::string& folder, const PlaceTaken& place, AccessList& access) {
    if (place.replaces) {
        access = place.access.forOwner(::geteuid(), place.old.st_gid);
    } else {
        if (!AccessList::madeIn(folder, 0666, fd, access))
            return failed(errno);
        // In a folder a group shares, others get no right the folder keeps from them: a printout
        // of a member with umask 002 in the group's folder of mode 2770 would be theirs to read once
        // it is moved or linked out of it, or the folder opened.
        struct stat st {};
        if (::stat(folder.c_str(), &st) != 0)
            return failed(errno);
        if (st.st_mode & S_IWGRP)
            access.setMode(access.mode() & ~(S_IRWXO & ~st.st_mode));
    }
    access.limitTo(AccessList::kRead | AccessList::kWrite);
    return true;
}

bool writeAt(int fd, std::string_view content) {
    size_t written = 0;
    if (::lseek(fd, 0, SEEK_SET) != 0 || !writeAll(fd, content.data(), content.size(), &written))
        return false;
    return ::ftruncate(fd, off_t(content.size())) == 0 || failed(errno);
}

// Opens for writing the very file held open on descriptor (through the system's entry of that
// description, not by any name): -1 with errno set where it may not be written.
int reopenForWriting(int descriptor) {
    std::string self = "/proc/self/fd/" + std::to_string(descriptor);
    return ::open(self.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
}

// Overwrites the file itself, for a folder that takes no new file. Not atomic: a failure part-way
// (disk full) puts the old content back, so the file is the old one or the new one. Written only
// through the description checked here: where the caller read the file (read), one made from the
// description it was read by, as anything at the name may be another file by now (exchanged into
// it, or one that got the number of the file read after that was removed), and nothing where the read
// found nothing; else the one the name leads to. A file with a second name may be another user's file
// laid under this one, also while that name is being taken away; one no longer at the name is not
// the settings file; and one marked to run is written only once it no longer is.
bool writeInPlace(const OwnPlace& place, std::string_view content, const FileRead* read, int descriptor) {
    if (read && !read->found())
        return failed(ESTALE);
    int fd = read ? reopenForWriting(descriptor)
                  : ::openat(place.folder(), place.name().c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return failed(errno);
    struct stat st;
    int code = ::fstat(fd, &st) != 0            ? errno
               : !S_ISREG(st.st_mode)           ? EINVAL
               : st.st_nlink == 0               ? ESTALE  // the file read, removed since
               : st.st_nlink != 1               ? EMLINK
               : !stillNamedAlone(place, st)    ? tLastError
               : !settledOnName(fd, place)      ? tLastError
               : !keepsOnlyReadAndWrite(fd, st) ? ENOEXEC
                                                : 0;
    if (code != 0) {
        ::close(fd);
        return failed(code);
    }
    std::string before;
    char buffer[4096];
    ssize_t n = 0;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0)
            before.append(buffer, size_t(n));
    bool ok = n == 0 || failed(errno);
    if (ok && !(writeAt(fd, content) && (::fsync(fd) == 0 || failed(errno)))) {
        code = tLastError;
        writeAt(fd, before);
        ::fsync(fd);
        ok = failed(code);
    }
    ::close(fd);
    if (ok)
        succeed();
    return ok;
}

}  // namespace

int open(std::string_view name, int mode) {
    int flags;
    switch (mode & 3) {
        case kRead:
            flags = O_RDONLY;
            break;
        case kWrite:
            flags = O_WRONLY;
            break;
        case kReadWrite:
            flags = O_RDWR;
            break;
        default:
            return fail(EINVAL);
    }
    if (name.empty())
        return fail(ENOENT);
    int fd = ::open(osPath(name).c_str(), flags | O_CLOEXEC);
    if (fd < 0)
        return fail(errno);
    struct stat st;
    int code = ::fstat(fd, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : 0;
    if (code != 0) {
        ::close(fd);
        return fail(code);
    }
    succeed();
    return table().add(fd);
}

int create(std::string_view name, int attribute) {
    if (name.empty())
        return fail(ENOENT);
    OwnPlace place;
    if (!followOwnLinks(osPath(name), &place))
        return -1;
    mode_t mode = (attribute & kReadOnly) ? 0444 : 0666;
    // Not through a link laid at the name since, and without waiting for a pipe's reader; emptied only
    // once it is known to be the file the name stands for.
    int fd = ::openat(place.folder(), place.name().c_str(),
                      O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, mode);
    if (fd < 0)
        return fail(errno);
    // A second name, where others may change the folder, may be one another laid at the name, of a
    // file of the user's elsewhere; in a folder of the user's alone it is the user's own.
    struct stat st;
    int code = ::fstat(fd, &st) != 0                                       ? errno
               : S_ISDIR(st.st_mode)                                       ? EISDIR
               : !S_ISREG(st.st_mode)                                      ? EINVAL
               : st.st_nlink != 1 && othersMayChangeFolder(place.folder()) ? EMLINK
               : !keepsOnlyReadAndWrite(fd, st)                            ? ENOEXEC
               : ::ftruncate(fd, 0) != 0                                   ? errno
               : ::fcntl(fd, F_SETFL, 0) != 0                              ? errno
                                                                           : 0;
    if (code != 0) {
        ::close(fd);
        return fail(code);
    }
    succeed();
    return table().add(fd);
}

bool close(int handle) {
    if (!table().remove(handle))
        return failed(EBADF);
    succeed();
    return true;
}

int64_t read(int handle, std::string& buffer, int64_t count) {
    auto file = lookup(handle);
    if (!file)
        return -1;
    size_t wanted = count <= 0 ? 0 : std::min<size_t>(size_t(count), buffer.size());
    size_t got = 0;
    while (got < wanted) {
        ssize_t n = ::read(file->fd, buffer.data() + got, wanted - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return fail(errno);
        if (n == 0)
            break;
        got += size_t(n);
    }
    succeed();
    return int64_t(got);
}

std::string readString(int handle, int64_t count) {
    auto file = lookup(handle);
    if (!file)
        return {};
    // Read in pieces: a huge count must not allocate more than the file holds.
    std::string text;
    while (count > int64_t(text.size())) {
        size_t piece = size_t(std::min<int64_t>(count - int64_t(text.size()), 65536));
        size_t old = text.size();
        text.resize(old + piece);
        ssize_t n = ::read(file->fd, text.data() + old, piece);
        if (n < 0 && errno == EINTR) {
            text.resize(old);
            continue;
        }
        if (n < 0) {
            fail(errno);
            return {};
        }
        text.resize(old + size_t(n));
        if (n == 0)
            break;
    }
    succeed();
    return text;
}

int64_t write(int handle, std::string_view text, int64_t count) {
    auto file = lookup(handle);
    if (!file)
        return -1;
    size_t size = count < 0 ? text.size() : std::min<size_t>(size_t(count), text.size());
    size_t written = 0;
    if (!writeAll(file->fd, text.data(), size, &written))
        return written > 0 ? int64_t(written) : -1;
    succeed();
    return int64_t(written);
}

int64_t seek(int handle, int64_t offset, int origin) {
    auto file = lookup(handle);
    if (!file)
        return -1;
    if (origin < kFromStart || origin > kFromEnd)
        return fail(EINVAL);
    int whence = origin == kFromCurrent ? SEEK_CUR : origin == kFromEnd ? SEEK_END : SEEK_SET;
    off_t pos = ::lseek(file->fd, off_t(offset), whence);
    if (pos < 0)
        return fail(errno);
    succeed();
    return int64_t(pos);
}

bool erase(std::string_view name) {
    if (name.empty())
        return failed(ENOENT);
    std::string path = osPath(name);
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return failed(EISDIR);
    if (::unlink(path.c_str()) != 0)
        return failed(errno);
    succeed();
    return true;
}

namespace {

// A bare table or index name in the default path; the path may be given with or without its separator.
std::string inDefaultPath(std::string_view name) {
    std::string dir = settings::defaultPath();
    if (!dir.empty() && dir.back() != '/' && dir.back() != '\\')
        dir += '/';
    return dir + std::string(name);
}

}  // namespace

bool exists(std::string_view name) {
    std::string path = isTableOrIndexName(name) ? inDefaultPath(name) : std::string(name);
    struct stat st;
    if (name.empty() || ::stat(osPath(path).c_str(), &st) != 0)
        return failed(name.empty() ? ENOENT : errno);
    if (S_ISDIR(st.st_mode))
        return failed(EISDIR);
    succeed();
    return true;
}

int lastError() {
    return tLastError;
}

void setLastError(int code) {
    tLastError = code;
}

namespace {

std::function<void(const std::string&)>& placingHook() {
    static std::function<void(const std::string&)> hook;
    return hook;
}

// read: the file the caller read there (where read->found(), held open on descriptor), or null for
// a caller that read nothing.
bool writeWholeChecked(std::string_view name, std::string_view content, FileRead* read, int descriptor) {
    if (name.empty())
        return failed(ENOENT);
    OwnPlace place;
    if (!followOwnLinks(osPath(name), &place))
        return false;
    const int dir = place.folder();
    const std::string& base = place.name();
    // The folder and the file as the system reaches them through the open folder, whatever its path.
    const std::string folder = "/proc/self/fd/" + std::to_string(dir);
    PlaceTaken taken;
    if (!lookAtPlaceTaken(folder + "/" + base, taken))
        return false;
    const bool replaces = taken.replaces;
    const struct stat& old = taken.old;
    // A settings file that others of a shared folder take only as its owner's stays the owner's: a
    // new file of the writer's in its place would be refused by each of them.
    if (read && replaces && takenAsFolderOwners(dir, old))
        return writeInPlace(place, content, read, descriptor);

    // For the writer alone until it has its access: whoever opened it before would keep the
    // descriptor, whatever the bits became, and could write the settings after the rename.
    std::string tempName;
    int fd = createExclusive(dir, {}, "." + base + ".", ".tmp", 0600, &tempName);
    if (fd < 0) {
        // A file we may write in a folder we may not: the file itself is all there is to write.
        if (replaces && (tLastError == EACCES || tLastError == EPERM))
            return writeInPlace(place, content, read, descriptor);
        return false;
    }
    // The old file's group before its access: a change of group may clear the setgid bit. A group
    // the writer may not give (not a member) would leave the file to the writer's own group with the
    // group's rights: the file itself is written instead.
    if (replaces && ::fchown(fd, uid_t(-1), old.st_gid) != 0) {
        ::close(fd);
        ::unlinkat(dir, tempName.c_str(), 0);
        return writeInPlace(place, content, read, descriptor);
    }
    AccessList access;
    bool ok = accessOfNewFile(fd, folder, taken, access);
    size_t written = 0;
    ok = ok && writeAll(fd, content.data(), content.size(), &written);
    if (ok && !access.giveTo(fd))
        ok = failed(errno);
    if (ok && ::fsync(fd) != 0)
        ok = failed(errno);
    struct stat made;
    const bool madeKnown = ::fstat(fd, &made) == 0;
    if (ok && !madeKnown)
        ok = failed(errno);
    // The file written is the one a later save may write in place, and the one put in the old
    // file's place: held from here on.
    int kept = ok ? ::fcntl(fd, F_DUPFD_CLOEXEC, 0) : -1;
    if (ok && kept < 0)
        ok = failed(errno);
    if (::close(fd) != 0 && ok)
        ok = failed(errno);
    // Whoever may remove names in the folder may take the new file away and lay another file or a
    // link at its name, which a rename of that name would put in the old file's place, the content
    // written lost: the file written is put there through its descriptor, and the name must lead to
    // it before and after.
    auto leadsToMade = [&](const std::string& entry) {
        struct stat now;
        return ::fstatat(dir, entry.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_dev == made.st_dev &&
               now.st_ino == made.st_ino;
    };
    if (ok && !leadsToMade(tempName))
        ok = failed(kTakenAway);
    if (ok && placingHook())
        placingHook()(tempName);
    if (ok && !placeOpenFile(kept, dir, base, false, tempName))
        ok = failed(tLastError == ENOENT ? kTakenAway : tLastError);
    if (ok && !leadsToMade(base))
        ok = failed(kTakenAway);
    // Its name beside the place goes, while it is still the file written.
    if (ok && leadsToMade(tempName))
        ::unlinkat(dir, tempName.c_str(), 0);
    if (!read && kept >= 0)
        ::close(std::exchange(kept, -1));
    if (!ok) {
        int code = tLastError;
        // What another laid at the new file's name is not the writer's to remove.
        if (!madeKnown || leadsToMade(tempName))
            ::unlinkat(dir, tempName.c_str(), 0);
        if (kept >= 0)
            ::close(kept);
        tLastError = code;
        return false;
    }
    // The rename itself reaches the disk with the directory.
    int dirFd = ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    if (read)
        *read = FileRead::held(kept);
    succeed();
    return true;
}

}  // namespace

FileRead::FileRead(int descriptor)
    : descriptor_(new int(descriptor), [](const int* fd) {
          ::close(*fd);
          delete fd;
      }) {}

FileRead FileRead::of(int handle) {
    auto file = lookup(handle);
    if (!file)
        return {};
    int fd = ::fcntl(file->fd, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) {
        failed(errno);
        return {};
    }
    succeed();
    return FileRead(fd);
}

FileRead FileRead::held(int descriptor) {
    return FileRead(descriptor);
}

bool writeWhole(std::string_view name, std::string_view content) {
    return writeWholeChecked(name, content, nullptr, -1);
}

bool writeWhole(std::string_view name, std::string_view content, FileRead& read) {
    return writeWholeChecked(name, content, &read, read.found() ? *read.descriptor_ : -1);
}

int openOwn(std::string_view name, int64_t maxBytes) {
    if (name.empty())
        return fail(ENOENT);
    OwnPlace place;
    if (!followOwnLinks(osPath(name), &place))
        return -1;
    // Not through a link laid at the name since, and without waiting for a pipe's writer.
    int fd = ::openat(place.folder(), place.name().c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return fail(errno);
    struct stat st;
    int code = ::fstat(fd, &st) != 0                   ? errno
               : S_ISDIR(st.st_mode)                   ? EISDIR
               : !S_ISREG(st.st_mode)                  ? EINVAL
               : (st.st_mode & (S_ISUID | S_ISGID))    ? ENOEXEC
               : st.st_size > off_t(maxBytes)          ? EFBIG
               : !trustedInFolder(place.folder(), st) ? lastError()
                                                       : 0;
    if (code != 0) {
        ::close(fd);
        return fail(code);
    }
    succeed();
    return table().add(fd);
}

bool takeOverAccess(int fd, const std::string& osName) {
    const size_t slash = osName.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : osName.substr(0, slash);
    PlaceTaken taken;
    if (!lookAtPlaceTaken(osName, taken))
        return false;
    // The group before the access: a change of group may clear bits of it. A group the caller may
    // not give would leave the file to the caller's own group with the old group's rights.
    if (taken.replaces && ::fchown(fd, uid_t(-1), taken.old.st_gid) != 0)
        return failed(errno);
    AccessList access;
    if (!accessOfNewFile(fd, folder, taken, access))
        return false;
    if (!access.giveTo(fd))
        return failed(errno);
    succeed();
    return true;
}

namespace detail {

void setWholeWritePlacingHook(std::function<void(const std::string& written)> hook) {
    placingHook() = std::move(hook);
}

}  // namespace detail

namespace {

// The folders placeOpenFile makes beside a place: this prefix and six of randomLetters' characters.
// In each, while its maker is at work, lies a mark file the maker holds a lock on, which the kernel
// (or, on a network file system, its server) lets go the moment the maker dies; beside it, for the
// moment between the link and the rename, the file being placed.
constexpr std::string_view kPlacingPrefix = ".vorovoz-";
constexpr const char* kPlacingMark = "held";
constexpr const char* kPlacingFile = "new";

std::function<void(const std::string&)>& placingFolderHook() {
    static std::function<void(const std::string&)> hook;
    return hook;
}

bool placingFolderName(std::string_view name) {
    if (name.size() != kPlacingPrefix.size() + 6 || !name.starts_with(kPlacingPrefix))
        return false;
    for (char c : name.substr(kPlacingPrefix.size()))
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    return true;
}

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The lock of a placing folder's mark, for the whole file: one description's alone, so that two
// placings of one process, in two threads, keep each other out as two processes do.
bool lockMark(int mark) {
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    return ::fcntl(mark, F_OFD_SETLK, &lock) == 0;
}

// The entries of the folder open at dir, through a description of their own (dir stays open and
// where it was); nullptr where it cannot be read.
DIR* openListing(int dir) {
    int listed = ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* entries = listed >= 0 ? ::fdopendir(listed) : nullptr;
    if (!entries && listed >= 0)
        ::close(listed);
    return entries;
}

// Whether the folder holds nothing but what a placing puts there: its mark, and a regular file being
// placed.
bool onlyWhatPlacingLays(int folder) {
    DIR* entries = openListing(folder);
    if (!entries)
        return false;
    bool only = true;
    while (const dirent* entry = ::readdir(entries)) {
        const std::string_view name = entry->d_name;
        struct stat st;
        if (name == "." || name == ".." || name == kPlacingMark)
            continue;
        only = only && name == kPlacingFile &&
               ::fstatat(folder, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode);
    }
    ::closedir(entries);
    return only;
}

// Takes out the placing folder at name in dir where a placing of the user's left it, killed (or its
// machine stopped) between its making and its end: it would keep a whole printout, or a whole save,
// in a folder others share for good. Only a folder of the user's that nobody else may change, whose
// maker is gone: its mark's lock can be taken (a maker at work, at this machine or another that
// shares the folder's locks, holds it), or it has no mark and nothing in it (a maker about to lay
// its mark finds its folder gone and makes another). Nothing in it but what a placing lays there,
// looked at under that lock. No link is followed; what another laid stays.
void removeLeftPlacingFolder(int dir, const char* name) {
    const uid_t me = ::geteuid();
    struct stat seen;
    if (::fstatat(dir, name, &seen, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(seen.st_mode) || seen.st_uid != me)
        return;
    int folder = ::openat(dir, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0)
        return;
    struct stat st;
    const bool ours =
        ::fstat(folder, &st) == 0 && sameFile(st, seen) && st.st_uid == me && (st.st_mode & 0022) == 0;
    // Only the folder looked at goes, not one another put at its name since.
    auto removeFolder = [&] {
        struct stat now;
        if (::fstatat(dir, name, &now, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(now, st))
            ::unlinkat(dir, name, AT_REMOVEDIR);
    };
    int mark = ours ? ::openat(folder, kPlacingMark, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC) : -1;
    if (ours && mark < 0 && errno == ENOENT) {
        // Goes only where empty.
        removeFolder();
    } else if (mark >= 0) {
        struct stat m;
        const bool gone = ::fstat(mark, &m) == 0 && S_ISREG(m.st_mode) && m.st_uid == me && m.st_nlink == 1 &&
                          lockMark(mark) && onlyWhatPlacingLays(folder);
        if (gone) {
            ::unlinkat(folder, kPlacingFile, 0);
            ::unlinkat(folder, kPlacingMark, 0);
        }
        ::close(mark);
        if (gone)
            removeFolder();
    }
    ::close(folder);
}

void removeLeftPlacingFolders(int dir) {
    DIR* entries = openListing(dir);
    if (!entries)
        return;
    std::vector<std::string> left;
    while (const dirent* entry = ::readdir(entries))
        if (placingFolderName(entry->d_name))
            left.emplace_back(entry->d_name);
    ::closedir(entries);
    for (const std::string& name : left)
        removeLeftPlacingFolder(dir, name.c_str());
}

enum class Placing { done, failed, again };

// One try of placeOpenFile's rename through a folder of the caller's own; again where another placing
// of the user's took that folder for one left behind (where the locks of the folder's file system
// reach no further than this machine) before it was marked.
Placing placeThroughOwnFolder(int fd, const std::string& open, int dir, const std::string& name,
                              const std::string& writtenAs) {
    // A rename takes a name, and one who may change names in the folder may change what any name
    // of it leads to; in a folder of the caller's alone the name stays the file linked there. The
    // folder's name is ours only from its making; what is opened by it must be ours alone.
    std::string folderName;
    for (int attempt = 0; folderName.empty() && attempt < 100; ++attempt) {
        std::string tried = std::string(kPlacingPrefix) + randomLetters(6);
        if (::mkdirat(dir, tried.c_str(), 0700) == 0)
            folderName = tried;
        else if (errno != EEXIST) {
            failed(errno);
            return Placing::failed;
        }
    }
    if (folderName.empty()) {
        failed(EEXIST);
        return Placing::failed;
    }
    int own = ::openat(dir, folderName.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat folder;
    bool ok = own >= 0 || failed(errno);
    const bool known = ok && (::fstat(own, &folder) == 0 || failed(errno));
    const bool ours = known && folder.st_uid == ::geteuid() && (folder.st_mode & 0022) == 0;
    ok = ours || (known && failed(kTakenAway));
    // A umask that takes the owner's own rights would keep the file from being linked there.
    if (ok && (folder.st_mode & 0700) != 0700 && ::fchmod(own, 0700) != 0)
        ok = failed(errno);
    // The folder's maker at work: a kill, or the machine's stop, lets the lock go, and the next
    // placing in this folder takes out what is left.
    bool again = false;
    int mark =
        ok ? ::openat(own, kPlacingMark, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600) : -1;
    if (ok && mark < 0) {
        again = errno == ENOENT;
        ok = failed(errno);
    }
    if (ok && !lockMark(mark)) {
        // Another placing that took the folder for one left behind holds it: the folder goes. Where
        // the file system keeps no such locks, no placing takes the folder by one.
        again = errno == EAGAIN || errno == EACCES;
        if (again)
            ok = failed(errno);
    }
    // Locked only after another placing took the mark away: the folder is going.
    struct stat locked {};
    struct stat named;
    const bool markKnown = mark >= 0 && ::fstat(mark, &locked) == 0;
    if (ok && !(markKnown && ::fstatat(own, kPlacingMark, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
                sameFile(locked, named))) {
        again = true;
        ok = failed(ENOENT);
    }
    ok = ok && (::linkat(AT_FDCWD, open.c_str(), own, kPlacingFile, AT_SYMLINK_FOLLOW) == 0 || failed(errno));
    // From here on a kill leaves the file in the folder alone, which the next placing takes out.
    struct stat file;
    if (ok && !writtenAs.empty() && ::fstat(fd, &file) == 0 &&
        ::fstatat(dir, writtenAs.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(named, file))
        ::unlinkat(dir, writtenAs.c_str(), 0);
    if (ok && placingFolderHook())
        placingFolderHook()(folderName);
    ok = ok && (::renameat(own, kPlacingFile, dir, name.c_str()) == 0 || failed(errno));
    int code = tLastError;
    // A folder taken away meanwhile has no name left (its link count 0), or lost the file linked.
    struct stat now;
    if (!ok && !again && code == ENOENT && own >= 0 &&
        ((::fstat(own, &now) == 0 && now.st_nlink == 0) ||
         ::fstatat(own, kPlacingMark, &named, AT_SYMLINK_NOFOLLOW) != 0))
        again = true;
    if (own >= 0) {
        ::unlinkat(own, kPlacingFile, 0);
        // Let go before its name goes: on a network file system a file removed while open leaves a
        // name of its own in the folder until it is closed.
        if (mark >= 0)
            ::close(mark);
        if (markKnown && ::fstatat(own, kPlacingMark, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            sameFile(named, locked))
            ::unlinkat(own, kPlacingMark, 0);
        // Only the folder made here goes, not one another put at its name since.
        if (ours && ::fstatat(dir, folderName.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            sameFile(named, folder))
            ::unlinkat(dir, folderName.c_str(), AT_REMOVEDIR);
        ::close(own);
    }
    if (!ok) {
        failed(code);
        return again ? Placing::again : Placing::failed;
    }
    return Placing::done;
}

}  // namespace

bool placeOpenFile(int fd, int dir, const std::string& name, bool withLink, const std::string& writtenAs) {
    // The descriptor's file itself, whatever its names lead to by now: the system follows the
    // descriptor's entry in /proc to the open file (a file with no name left is refused, ENOENT).
    const std::string open = "/proc/self/fd/" + std::to_string(fd);
    if (withLink) {
        if (::linkat(AT_FDCWD, open.c_str(), dir, name.c_str(), AT_SYMLINK_FOLLOW) != 0)
            return failed(errno);
        succeed();
        return true;
    }
    removeLeftPlacingFolders(dir);
    Placing placed = Placing::again;
    for (int attempt = 0; placed == Placing::again && attempt < 10; ++attempt)
        placed = placeThroughOwnFolder(fd, open, dir, name, writtenAs);
    if (placed != Placing::done)
        return false;
    succeed();
    return true;
}

namespace detail {

void setPlacingFolderHook(std::function<void(const std::string& folder)> hook) {
    placingFolderHook() = std::move(hook);
}

}  // namespace detail

TempFile createTemp(std::string_view directory, std::string_view prefix, std::string_view suffix) {
    std::string osDir = osPath(directory);
    std::string chosen;
    int fd = createExclusive(AT_FDCWD, osDir, withoutSeparators(prefix), withoutSeparators(suffix), 0600, &chosen);
    if (fd < 0)
        return {};
    succeed();
    TempFile temp;
    temp.handle = table().add(fd);
    temp.name = std::string(directory);
    if (!temp.name.empty() && !isSeparator(temp.name.back()))
        temp.name += '/';
    temp.name += fromOsPath(chosen);
    return temp;
}

}  // namespace host::files
