#pragma once
// The runtime's low-level file functions.
//
// A handle is a small positive number from the platform's own table, never an operating-system
// descriptor, and never handed out twice in a process: a handle that was closed stays invalid, so a
// second close or a late read fails cleanly instead of reaching a file opened since. Handle 0 and
// negative numbers are never valid. Every function sets the calling thread's last error code
// (lastError): 0 on success, the operating system's errno value on failure (2 no such file, 9 bad
// handle, 13 access denied, 21 is a directory, ...). Names are system text resolved with osPath.
// Safe to call from any thread.

#include <cerrno>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace host::files {

// Open modes; the runtime's sharing bits above them are accepted and ignored.
inline constexpr int kRead = 0;
inline constexpr int kWrite = 1;
inline constexpr int kReadWrite = 2;

// Create attribute: read-only; other attribute bits (hidden, system) mean nothing here.
inline constexpr int kReadOnly = 1;

// Seek origins.
inline constexpr int kFromStart = 0;
inline constexpr int kFromCurrent = 1;
inline constexpr int kFromEnd = 2;

// Opens an existing file at position 0; a handle, or -1. A directory is not a file (error 21).
int open(std::string_view name, int mode = kRead);
// Creates a file, or empties an existing one, open for writing; a handle, or -1. Where others may
// have laid something at the name (a folder the group shares), only the file the name stands for is
// emptied: a symbolic link is followed only as writeWhole follows it (else ELOOP, ENOLINK), a link
// laid at the name since is not, a folder is refused (EISDIR), a pipe or device too, without
// waiting for it (ENXIO, EINVAL), and so is a file with a second name in a folder others may change
// (EMLINK), which may be a file of the user's elsewhere. The file written has no bits but read and
// write: one marked to run loses them before it is emptied, and one whose bits cannot be taken off,
// another's, is left as it was (ENOEXEC). An existing file keeps its owner, group and access list.
int create(std::string_view name, int attribute = 0);
// Closes the handle; false when it was not open.
bool close(int handle);

// Reads up to count bytes into the start of buffer, never more than buffer holds, and leaves the
// buffer's length as it was. Answers the bytes read: 0 at the end of the file, -1 on failure.
int64_t read(int handle, std::string& buffer, int64_t count);
// Reads up to count bytes; "" at the end of the file or on failure.
std::string readString(int handle, int64_t count);
// Writes the first count bytes of text (all of it when count is negative or larger). Answers the
// bytes written, fewer than asked when the file system took fewer (disk full), -1 when none.
int64_t write(int handle, std::string_view text, int64_t count = -1);
// Moves the file position; answers the new position from the start, or -1 (position unchanged).
int64_t seek(int handle, int64_t offset, int origin = kFromStart);

// Deletes a file (not a directory); false on failure.
bool erase(std::string_view name);
// True when a file (not a directory) of that name exists. A name without a directory that ends in
// ".DBF" or ".NTX" (any case) is looked for in the runtime's default path, as the database engine
// opens tables and indexes there; every other name relative to the current directory.
bool exists(std::string_view name);

// The error code of the calling thread's last file operation; 0 when it succeeded.
int lastError();
// Sets it; for the platform's other functions on files (directories) that report the same way.
void setLastError(int code);

// Replaces the whole content of a file, or creates it, so that the file is never seen half-written:
// the text goes to a new file in the same directory (made exclusively, for the writer alone until it
// has its access), is flushed to the disk and then put over the old name through its descriptor
// (placeOpenFile), never what another laid at its name meanwhile. A symbolic link is
// followed only where nobody but the user could have laid it, and only along folders nobody else
// could have changed (own_links.h): its target gets the text, and the link stays; any other link is
// refused (ELOOP, ENOLINK) and nothing written. A file we may write in a directory we may not, or
// whose group we may not give a new file, is overwritten in place instead (its old content put back
// when that fails part-way), and only a regular file with one name that its name still leads to, and
// alone, after it was opened (else EINVAL, EMLINK, ESTALE). A file we may not write stays untouched.
// The new file keeps the old one's group and access (its permission bits and access list), or gets
// what a new file gets in the directory (its list for new files, else 0666 less the umask; in a
// directory a group may write, no right of others the directory does not grant them), never
// more than reading and writing: no set-ID, sticky or execute bit, whatever stood there before (a
// file written in place loses them too, and one whose bits cannot be taken off, another's, is not
// written: ENOEXEC). An access list that cannot be read or kept fails the write. False on failure,
// with lastError set and the old file as it was.
bool writeWhole(std::string_view name, std::string_view content);

// The error code of a writeWhole whose new file was taken away from its name before it took the old
// file's place (by someone who may remove names in the folder), or whose place another file took
// at once: the content is not written, though the old file may be gone. No file operation of the
// system gives it.
inline constexpr int kTakenAway = EIDRM;

// The file a read found at a name (a settings file), held open from the read to the write: while it
// is held no other file can take its device and inode (a file removed while nobody holds it open
// gives its number to the next file made), and a save in place reaches it through a description
// made from this one, never a file the name may lead to by then. Copies share it; the last one
// closes it. Empty: the read found nothing there.
class FileRead {
public:
    FileRead() = default;
    // The file open on handle, held after the handle is closed; empty (with lastError set) where the
    // handle is not open.
    static FileRead of(int handle);

    bool found() const { return descriptor_ != nullptr; }

    // Takes over an open descriptor of the file.
    static FileRead held(int descriptor);

private:
    friend bool writeWhole(std::string_view name, std::string_view content, FileRead& read);
    explicit FileRead(int descriptor);
    std::shared_ptr<const int> descriptor_;
};

// writeWhole for a file the caller read before (a settings file), where what is written in place
// (a folder that takes no new file, or a file the others of a folder they may change take only as
// its owner's, which a new file of the writer's would not be: folder_trust.h) is only the file that
// read found, `read`, through a description made from the one it was read by (nothing, where the
// read found nothing: any file at the name is then left as it is, ESTALE), and only while the name
// still leads to it. Once written, `read` is the file written, the one the name then leads to. Who
// may rename entries in that folder could have exchanged another file into the name since the read
// (renameat2 with RENAME_EXCHANGE), or removed the file read and moved another there that got its
// number: a private file of the user's, whose content the save would replace, or the user's own
// settings file after a file of theirs was read in its place, whose bytes the save would then make
// the user's.
bool writeWhole(std::string_view name, std::string_view content, FileRead& read);

// Opens an existing file to read that holds the user's own settings, in a folder others may share:
// a symbolic link is followed only as writeWhole follows it (else ELOOP, ENOLINK), no link laid at
// the name since and no pipe is opened, and the file must be a regular one (else EISDIR, EINVAL),
// not marked to run with its owner's rights (a set-user-ID or set-group-ID file is a program laid
// there, no settings: ENOEXEC) and of at most maxBytes (else EFBIG, nothing read), and one that may
// be taken from its folder as folder_trust.h says (else kLaidByAnother): a file laid there by
// another who may change the folder is no settings of the user's. The checks are made on the open
// description the handle stands for; a file that grows after them is the caller's to bound. A
// handle, or -1.
int openOwn(std::string_view name, int64_t maxBytes);

// Readies a new file, open on fd and about to be renamed over osName (an operating-system path,
// its last component not followed), to take the place of what lies there as writeWhole's new file
// does: a regular file there must be one the caller may write (renaming over a file needs no right
// to write it; else the system's code, EACCES), and the new file gets its group and access (its
// permission bits and access list); where nothing, a link or another kind of file lies there, what
// a file made with mode 0666 gets in that folder (its list for new files, else the umask's; in a
// folder a group may write, no right of others the folder does not grant them). Never
// more than reading and writing. A folder at the name fails (EISDIR), and so does a group the caller
// may not give (EPERM). False, with lastError set.
bool takeOverAccess(int fd, const std::string& osName);

// Puts the file open on fd at name in the folder open on dir (a descriptor of it, or AT_FDCWD),
// in the place of what lies there, as a rename would: the file the descriptor stands for, never
// another file or a link that one who may change names in that folder laid at a name the file had
// (after the last look at it, before the rename). The file is linked from its descriptor into a
// folder of the caller's own made beside name for the moment, which nobody else may change, and
// renamed from there; the folder goes again. One such folder left behind in that folder by a placing
// of the user's that was killed (or whose machine stopped) before its end goes at the next placing
// there: only one of the user's, nobody else may change, that holds nothing but what a placing lays
// there and whose maker is gone, as the lock it held while at work tells (a lock that reaches the
// other machines where the folder's file system shares its byte-range locks with them, as the
// tables' do). The file's other names are left as they are, but writtenAs: the name in dir the
// caller wrote it under goes once the file is linked into that folder, where it still leads to the
// file (a kill then leaves nothing of it but that folder). withLink: only where nothing lies at name
// (a link, not a rename; EEXIST). False, with lastError set, and what lay at name as it was.
bool placeOpenFile(int fd, int dir, const std::string& name, bool withLink = false,
                   const std::string& writtenAs = {});

// A new, empty file that did not exist before, created exclusively (no other process can have taken
// the name) in directory with a name of prefix, six random characters and suffix. Readable and
// writable by the owner only. The caller closes the handle. On failure the handle is -1 and the name
// empty.
struct TempFile {
    int handle = -1;
    std::string name;  // system text, the directory as given
};
TempFile createTemp(std::string_view directory, std::string_view prefix, std::string_view suffix = {});

namespace detail {

// Test hook: called when writeWhole's new file was last found under the name it was written under,
// before it takes the old file's place, with that name (the last component alone); empty:
// none. Tests set it and reset it around a case.
void setWholeWritePlacingHook(std::function<void(const std::string& written)> hook);

// Test hook: called when placeOpenFile has linked the file into the folder of its own beside the
// place, before the rename, with that folder's name; empty: none.
void setPlacingFolderHook(std::function<void(const std::string& folder)> hook);

}  // namespace detail

}  // namespace host::files
