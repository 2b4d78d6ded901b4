#include "platform/db/stale_indexes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <utility>

#include "platform/db/checked_file.h"
#include "platform/db/db_error.h"
#include "platform/db/db_path.h"
#include "platform/db/file_access.h"
#include "platform/db/log_writers.h"

namespace host::db {

namespace {

namespace fs = std::filesystem;

// Far more than any table has indexes: a larger file is not a note of this engine.
constexpr uint64_t kLargestNote = 1 << 20;

// The file a name of the table's folder leads to, its last component not followed, or zeros; no
// file times asked (db_file.cpp says why).
std::pair<uint64_t, uint64_t> fileAt(const std::string& path) {
    struct statx sx {};
    if (::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_INO, &sx) != 0 ||
        (sx.stx_mask & STATX_INO) == 0)
        return {0, 0};
    return {uint64_t(makedev(sx.stx_dev_major, sx.stx_dev_minor)), uint64_t(sx.stx_ino)};
}

// How a note names the index at path: by its file name when it lies in the table's folder, else by
// its absolute path.
std::string notedName(const std::string& folder, const std::string& path) {
    fs::path p = absolutePath(path);
    return p.parent_path() == folder ? p.filename().string() : p.string();
}

std::string joined(const std::vector<std::string>& names) {
    std::string bytes;
    for (const std::string& n : names)
        bytes += n + '\0';
    return bytes;
}

// A name of the note and where its bytes lie in the file.
struct Entry {
    std::string name;  // a file name of the table's folder, else an absolute path
    uint64_t at = 0;
    size_t length = 0;
};

// The note beside a table as this station finds it.
struct Note {
    std::string path;
    std::string folder;   // the table's, absolute, as the table was reached
    DbFile file;          // open while the note is honoured
    std::string refused;  // why a file at the note's name is not honoured
    std::vector<Entry> entries;
    uint64_t size = 0;
    bool endsWhole = true;  // its last name is ended (a name cut short is nobody's)

    std::vector<std::string> names() const {
        std::vector<std::string> n;
        for (const Entry& e : entries)
            n.push_back(e.name);
        return n;
    }
};

std::vector<Entry> entriesOf(const std::string& bytes, const std::string& folder) {
    std::vector<Entry> entries;
    for (size_t at = 0; at < bytes.size();) {
        size_t end = bytes.find('\0', at);
        if (end == std::string::npos)
            break;
        std::string name = bytes.substr(at, end - at);
        // Zero bytes are a name forgotten; an absolute path in the table's folder, an earlier build's.
        bool bare = !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
        if (bare || name.starts_with('/'))
            entries.push_back({bare ? name : notedName(folder, name), at, end - at});
        at = end + 1;
    }
    return entries;
}

// Opens the note as every file the engine writes is opened: for writing where this station may,
// else to read. Answers why a file at its name is refused, "" when it is open or nothing is there.
std::string openNote(const std::string& path, bool forWriting, DbFile& file) {
    auto attempt = [&](OpenMode mode) -> std::string {
        try {
            openChecked(path, mode, file);
            return {};
        } catch (const Error& e) {
            if (e.genCode == gen::kCorruption || e.osCode == EACCES || e.osCode == EPERM ||
                e.osCode == EISDIR || e.osCode == EROFS)
                return e.description;
            throw;
        }
    };
    if (forWriting && attempt(OpenMode::ReadWrite).empty())
        return {};
    return attempt(OpenMode::ReadOnly);
}

Note find(const std::string& tablePath, bool forWriting) {
    Note note;
    note.path = StaleIndexes::pathFor(tablePath);
    note.folder = absolutePath(tablePath).parent_path().string();
    note.refused = openNote(note.path, forWriting, note.file);
    if (!note.file.isOpen())
        return note;
    struct stat st {};
    struct stat tableState {};
    files::AccessList table;
    files::AccessList writers;
    if (::fstat(note.file.fd(), &st) != 0)
        fail(std::string("cannot read the file's state: ") + std::strerror(errno), note.path, gen::kRead,
             errno);
    if (!files::AccessList::ofPath(tablePath, true, table, tableState))
        fail(std::string("cannot read who may write the file (permission bits, access list): ") +
                 std::strerror(errno),
             tablePath, gen::kRead, errno);
    // A note stops an index for every station: only one that whoever wrote it could have damaged the
    // table itself may. One whose access list cannot be judged neither.
    if (uint64_t(st.st_size) > kLargestNote)
        note.refused = "it is larger than any note of indexes to build again";
    else if (!files::AccessList::ofFile(note.file.fd(), writers) || !LogWriters(writers).mayWrite(table))
        note.refused = "users who may not write the table may write it (owner " + std::to_string(st.st_uid) +
                       ", group " + std::to_string(st.st_gid) + ", mode " + modeText(st.st_mode) + ")";
    if (!note.refused.empty()) {
        note.file.close();
        return note;
    }
    std::string bytes(size_t(st.st_size), '\0');
    bytes.resize(note.file.readAt(0, bytes));
    note.size = bytes.size();
    note.endsWhole = bytes.empty() || bytes.back() == '\0';
    note.entries = entriesOf(bytes, note.folder);
    return note;
}

// Which names of a note stand for an index: the name it is noted by, and, where another path to the
// table's folder led to it, its file name there when that leads to the same file.
struct Naming {
    std::string noted;
    std::string sameFile;  // empty unless reached by another path

    bool operator()(const Entry& e) const {
        return e.name == noted || (!sameFile.empty() && e.name == sameFile);
    }
};

// The naming of the index reached by path; its file (identity) asked for, and its name in the table's
// folder looked up, only where the note holds that name.
Naming namingOf(const Note& note, const std::string& path,
                const std::function<std::pair<uint64_t, uint64_t>()>& identity) {
    fs::path reached = absolutePath(path);
    std::string name = reached.filename().string();
    if (reached.parent_path() == note.folder)
        return {name, {}};
    Naming naming{reached.string(), {}};
    if (std::any_of(note.entries.begin(), note.entries.end(),
                    [&](const Entry& e) { return e.name == name; })) {
        std::pair<uint64_t, uint64_t> file = identity();
        if (file.second != 0 && fileAt(note.folder + "/" + name) == file)
            naming.sameFile = name;
    }
    return naming;
}

// A file at the note's name this station may neither write nor replace: who laid it, and what its
// owner (or whoever keeps the folder) can do. A note honoured here keeps its names: the group is to
// write it. Any other file is to go.
[[noreturn]] void tell(const Note& note, const std::string& what, const std::string& afterwards, int genCode,
                       int osCode) {
    struct stat st {};
    std::string owner = "its owner";
    std::string laid;
    if (::lstat(note.path.c_str(), &st) == 0) {
        owner = userName(st.st_uid);
        laid = "; the file at its name was laid by user " + owner + " (uid " + std::to_string(st.st_uid) +
               "), mode " + modeText(st.st_mode);
    }
    std::string remedy = note.refused.empty() ? "let the group write it (chmod g+w)" : "remove it";
    fail(what + ": " + std::strerror(osCode) +
             (note.refused.empty()
                  ? ""
                  : " (the file there is no note this station honours: " + note.refused + ")") +
             laid + "; ask " + owner + ", or whoever keeps the data folder, to " + remedy + afterwards,
         note.path, genCode, osCode);
}

const char* const kCannotNote = "cannot note an index to build again";

// Puts a note with the names given whole under its name, with the table's access, whatever stood
// there (keepExisting: nothing may). Answers the OS code of a refusal of this station (EACCES, EPERM;
// EEXIST where keepExisting found a file there), 0 when done; throws any other failure.
int placeNote(const std::string& tablePath, const Note& note, const std::vector<std::string>& names,
              const std::string& what, bool keepExisting) {
    std::string bytes = joined(names);
    files::AccessList table;
    struct stat tableState {};
    // Never a link's target: what another user laid at the table's name is no table of theirs.
    int err = files::AccessList::ofPath(tablePath, false, table, tableState) ? S_ISREG(tableState.st_mode) ? 0 : ELOOP
                                                                             : errno;
    if (err != 0)
        fail(std::string("cannot read the access (permission bits, access list) of the table, which the note is "
                         "to have: ") + std::strerror(err),
             tablePath, gen::kCreate, err);
    try {
        replaceWhole(
            note.path, what,
            [&](DbFile& file) {
                file.writeAt(0, bytes);
                file.sync();
            },
            keepExisting, &table);
        return 0;
    } catch (const Error& e) {
        if (e.osCode == EACCES || e.osCode == EPERM || (keepExisting && e.osCode == EEXIST))
            return e.osCode;
        throw;
    }
}

// Makes the note with the names given; false when a file appeared at its name first.
bool makeNote(const std::string& tablePath, const Note& note, const std::vector<std::string>& names) {
    int err = placeNote(tablePath, note, names, kCannotNote, true);
    if (err != 0 && err != EEXIST)
        tell(note, kCannotNote, "", gen::kCreate, err);
    return err == 0;
}

// Puts a note with the names given in place of the one there, which this station may not write;
// none takes it away.
void replaceNote(const std::string& tablePath, const Note& note, const std::vector<std::string>& names,
                 const std::string& what, const std::string& afterwards, int genCode) {
    int err = 0;
    if (!names.empty())
        err = placeNote(tablePath, note, names, what, false);
    else if (::unlink(note.path.c_str()) == 0)
        syncDirectoryOf(note.path);
    else if (errno != ENOENT)
        err = errno;
    if (err != 0)
        tell(note, what, afterwards, genCode, err);
}

// Takes away a file at the note's name that is no note (an empty folder too); told where this
// station may not.
void removeRefused(const Note& note) {
    if (::unlink(note.path.c_str()) == 0 || errno == ENOENT)
        return;
    int err = errno;
    if (err == EISDIR && ::rmdir(note.path.c_str()) == 0)
        return;
    tell(note, kCannotNote, "", gen::kCreate, err == EISDIR ? errno : err);
}

}  // namespace

std::string StaleIndexes::pathFor(const std::string& tablePath) {
    return tablePath + "-stale";
}

bool StaleIndexes::exists(const std::string& tablePath) {
    return ::access(pathFor(tablePath).c_str(), F_OK) == 0;
}

std::vector<std::string> StaleIndexes::read(const std::string& tablePath) {
    return find(tablePath, false).names();
}

void StaleIndexes::add(const std::string& tablePath, const std::vector<std::string>& paths) {
    // Another file may appear at the name between the look and the making: looked at again.
    for (int attempt = 0;; ++attempt) {
        Note note = find(tablePath, true);
        std::vector<std::string> noted = note.names();
        std::vector<std::string> added;
        for (const std::string& p : paths) {
            std::string name = notedName(note.folder, p);
            if (std::find(noted.begin(), noted.end(), name) == noted.end() &&
                std::find(added.begin(), added.end(), name) == added.end())
                added.push_back(name);
        }
        if (added.empty())
            return;
        if (note.file.isOpen()) {
            std::string bytes = (note.endsWhole ? "" : std::string(1, '\0')) + joined(added);
            if (note.file.readOnly() || note.size + bytes.size() > kLargestNote) {
                noted.insert(noted.end(), added.begin(), added.end());
                replaceNote(tablePath, note, noted, kCannotNote, "", gen::kCreate);
                return;
            }
            // At its end: the names there stay as they are, whatever instant the machine stops. One
            // that holds no name any more starts again.
            if (note.entries.empty()) {
                note.file.truncate(0);
                note.size = 0;
                bytes = joined(added);
            }
            note.file.writeAt(note.size, bytes);
            note.file.sync();
            return;
        }
        if (!note.refused.empty())
            removeRefused(note);
        if (makeNote(tablePath, note, added))
            return;
        if (attempt == 2)
            fail(std::string(kCannotNote) + ": other files keep appearing at its name", note.path,
                 gen::kCreate, EEXIST);
    }
}

bool StaleIndexes::holds(const std::string& tablePath, const DbFile& index) {
    Note note = find(tablePath, false);
    if (note.entries.empty())
        return false;
    Naming naming = namingOf(note, index.path(), [&] { return index.identity(); });
    return std::any_of(note.entries.begin(), note.entries.end(), naming);
}

void StaleIndexes::forget(const std::string& tablePath, const std::string& indexPath) {
    Note note = find(tablePath, true);
    if (note.entries.empty())
        return;
    Naming naming = namingOf(note, indexPath, [&] { return fileAt(absolutePath(indexPath).string()); });
    std::vector<Entry> forgotten;
    std::vector<std::string> kept;
    for (const Entry& e : note.entries) {
        if (naming(e))
            forgotten.push_back(e);
        else
            kept.push_back(e.name);
    }
    if (forgotten.empty())
        return;
    if (note.file.readOnly()) {
        replaceNote(
            tablePath, note, kept,
            "the index was built again, but the note of indexes to build again still names it, and this "
            "station may not change it; every station refuses the index until then",
            ", and build the index again", gen::kWrite);
        return;
    }
    // Each name forgotten overwritten where it lies: the others stay as they are, whatever instant the
    // machine stops.
    for (const Entry& e : forgotten)
        note.file.writeAt(e.at, std::string(e.length, '\0'));
    if (kept.empty()) {
        // Nothing left to note: the file goes, or, where only its maker may take it away, stays empty.
        if (note.file.stillNamedByPath() && ::unlink(note.path.c_str()) == 0) {
            syncDirectoryOf(note.path);
            return;
        }
        note.file.truncate(0);
    }
    note.file.sync();
}

}  // namespace host::db
