#include "program/shell/check_index.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <utility>

#include "library/bars/vkProgressItem.h"
#include "library/bars/vkStatusBar.h"
#include "library/dialogs/app_functions.h"
#include "platform/core/literal.h"
#include "platform/core/settings.h"
#include "platform/db/build_leftovers.h"
#include "platform/db/database.h"
#include "platform/db/db_path.h"
#include "platform/db/db_error.h"
#include "platform/db/db_file.h"
#include "platform/db/file_access.h"
#include "platform/db/lock_wait.h"
#include "platform/events/event_queue.h"
#include "platform/gui/message_box_window.h"
#include "platform/sys/access_list.h"
#include "platform/sys/file_names.h"
#include "platform/sys/files.h"
#include "program/requests/request_counter.h"
#include "program/services/tables.h"

namespace vorovoz {
namespace {

std::shared_ptr<vkProgressItem> progressItem() {
    auto bar = std::dynamic_pointer_cast<vkStatusBar>(APPSTATUSBAR());
    return bar ? std::dynamic_pointer_cast<vkProgressItem>(bar->GetItem("ProgressBar")) : nullptr;
}

std::string dataDirectory() {
    std::string path = host::settings::defaultPath();
    return host::files::osPath(path.empty() ? "." : path);
}

// The data directory as the user is shown it: absolute, with "/" alone between its parts.
std::string shownDirectory(const std::string& osDirectory) {
    std::filesystem::path shown = std::filesystem::absolute(osDirectory).lexically_normal();
    std::string text = host::files::fromOsPath(shown.string());
    return text.ends_with('/') ? text : text + "/";
}

// The file whose lock the start holds while it makes what is missing in the data directory. A file
// and not the directory itself: anyone who may list the directory can lock it, while this file is
// made open to the owner and the group alone.
const char* const kStartLockFile = "VOROVOZ.LCK";

// Opens the start lock file, making it when it is not there. Read access is enough for the lock,
// so a file another member of the group made with umask 022 serves as well; a file made here is
// readable by the group whatever the umask, so that no other member starts without the lock. A
// link laid at its name is not followed, and a pipe or anything else that is no regular file is
// refused without waiting for it (-1, errno ELOOP for a link, EINVAL for anything else).
int openLockFile(const std::string& file, const std::string& directory) {
    int fd = ::open(file.c_str(), O_RDONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
        // The directory's group, as a folder with the set-group-ID bit gives it: without that bit
        // a new file has its maker's own group, which no other member is in. Given while only its
        // maker may open it; only a member of that group can give it.
        if (host::db::FolderRights folder; host::db::folderRights(directory, folder) &&
                                           (folder.groupMay & host::files::AccessList::kWrite) != 0)
            (void)::fchown(fd, uid_t(-1), folder.group);
        ::fchmod(fd, 0640);
        // A folder's list for new files gives its entries the folder's rights, the group's execute
        // right too: an entry keeps reading and writing at most, as on every file the program makes.
        if (host::files::AccessList list; host::files::AccessList::ofFile(fd, list) && list.extended()) {
            list.limitTo(host::files::AccessList::kRead | host::files::AccessList::kWrite);
            (void)list.giveTo(fd);
        }
        return fd;
    }
    if (errno != EEXIST)
        return -1;
    fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    return fd;
}

// Why the start lock file could not be opened, in plain words.
std::string lockFileProblem(int reason) {
    switch (reason) {
        case ELOOP:
            return "an ihrer Stelle steht eine Verknüpfung"_cp;
        case EINVAL:
            return "an ihrer Stelle steht keine gewöhnliche Datei"_cp;
        case EACCES:
        case EPERM:
            return "keine Berechtigung"_cp;
        default:
            return "Systemfehler " + std::to_string(reason);
    }
}

// Takes the exclusive lock of fd, waiting for another holder in the kernel (which hands the lock
// over the moment the holder lets go) up to the engine's lock wait limit. Answers 0, or why not:
// EWOULDBLOCK when the wait ran out.
int lockWithinLimit(int fd) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
        return 0;
    if (errno != EWOULDBLOCK)
        return errno;
    return host::db::waitForLock([fd] { return ::flock(fd, LOCK_EX); }, host::db::lockWaitLimit());
}

// Holds an exclusive lock on the data directory's start lock file while it lives, so that programs
// starting together make each missing file once. It is held only while files are made that are
// missing, never while a table is walked or an index built again: a start beside another finds the
// lock free again in moments. A holder that never lets go (a station stopped in a debugger) is
// reported as another station's lock after the engine's lock wait, and then nothing is made.
class DirectoryLock {
public:
    explicit DirectoryLock(const std::string& directory)
        : file_((std::filesystem::path(directory) / kStartLockFile).string()) {
        fd_ = openLockFile(file_, directory);
        if (fd_ < 0) {
            // The files are then made without it (each is made exclusively anyway); the user learns
            // that this start checked without the lock, and why, and the program goes on.
            int reason = errno;
            host::alertBox(nullptr,
                           "Die Startsperre "_cp + shownFile() + " kann nicht geöffnet werden: "_cp +
                               lockFileProblem(reason) + ";Das Datenverzeichnis wird ohne sie geprüft."_cp,
                           {"OK"}, "Startsperre");
            return;
        }
        int reason = lockWithinLimit(fd_);
        if (reason == 0)
            return;
        ::close(std::exchange(fd_, -1));
        refused_ = true;
        host::db::handled([&] {
            host::db::fail("lock wait timed out: another station holds the lock", shownFile(),
                           host::gen::kSharing, reason);
        });
    }
    ~DirectoryLock() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    DirectoryLock(const DirectoryLock&) = delete;
    DirectoryLock& operator=(const DirectoryLock&) = delete;

    // False when another station kept the lock past the wait: then nothing may be made, whatever
    // the error handler answered.
    bool mayMake() const { return !refused_; }

private:
    std::string shownFile() const {
        return shownDirectory(std::filesystem::path(file_).parent_path().string()) + kStartLockFile;
    }

    std::string file_;
    int fd_ = -1;
    bool refused_ = false;
};

bool directoryExists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

enum class FileState { present, missing, unreadable };

// Only a name that is not there counts as missing: a file whose state cannot be read (an I/O error
// on a network share, a broken link) may hold data, so it is reported and left alone rather than
// made anew.
FileState fileState(const std::string& file) {
    if (host::files::exists(file))
        return FileState::present;
    int reason = host::files::lastError();
    if (reason == ENOENT)
        return FileState::missing;
    host::db::handled([&] { host::db::fail("Datei nicht lesbar", file, host::gen::kOpen, reason); });
    return FileState::unreadable;
}

// Missing, asked without a word: the question before the start lock, asked again under it.
bool missing(const std::string& file) {
    return !host::files::exists(file) && host::files::lastError() == ENOENT;
}

bool anythingMissing() {
    for (const TableDefinition& table : programTables()) {
        if (missing(table.file))
            return true;
        for (const IndexDefinition& index : table.indexes)
            if (missing(index.file))
                return true;
    }
    return false;
}

// Opens the table in a new work area for the run of fn; false when it could not be opened. The
// area selected before is selected again afterwards, also when fn opened tables of its own.
template <class Fn>
bool withTable(const TableDefinition& table, Fn fn) {
    int before = host::db::selected();
    bool opened = host::db::open(table.file);
    if (opened) {
        int number = host::db::selected();
        fn(host::db::area(number), number);
        host::db::close(number);
    }
    host::db::select(before);
    return opened;
}

// Runs fn with every error kept from the error handler: answers those it met.
template <class Fn>
std::vector<host::Error> quietly(Fn fn) {
    std::vector<host::Error> errors;
    host::ErrorHandler previous = host::setErrorHandler([&](const host::Error& error) {
        errors.push_back(error);
        return false;
    });
    fn();
    host::setErrorHandler(previous);
    return errors;
}

// Runs the check's steps of one table with only the first error of the table going to the error
// handler: a table that cannot be opened (damaged, held exclusively) fails every step alike, and the
// user reads of it once.
template <class Fn>
void withOneErrorBox(Fn fn) {
    bool told = false;
    host::ErrorHandler previous = host::setErrorHandler({});
    host::setErrorHandler([&](const host::Error& error) {
        if (told)
            return false;
        told = true;
        return previous ? previous(error) : false;
    });
    fn();
    host::setErrorHandler(previous);
}

// Builds the table's indexes that are missing. A table just made gets all of them built, so that
// index files left over from an earlier table do not point at records that are gone. Each is asked
// for again right before its build: another station starting beside this one may have built it
// meanwhile, and building it again would put a new file in place of one a station may have opened.
// Answers a line for the user per index left missing: another station kept a lock of the table past
// the lock wait, and the first window of the table that can take the table's lock builds it.
std::vector<std::string> createMissingIndexes(const TableDefinition& table, bool tableCreated) {
    std::vector<std::string> lines;
    std::vector<const IndexDefinition*> wanted;
    for (const IndexDefinition& index : table.indexes)
        if (tableCreated || fileState(index.file) == FileState::missing)
            wanted.push_back(&index);
    if (wanted.empty())
        return lines;
    withTable(table, [&](host::db::WorkArea& area, int number) {
        // Under the table's file lock, asked again there: of two stations starting together one
        // builds, the other finds the file. Refused while a station holds a lock of the table: that
        // is no fault to try again at once, only a build later, which the line says.
        bool locked = tableCreated;
        if (!locked)
            quietly([&] { locked = area.lockFile(); });
        for (const IndexDefinition* index : wanted) {
            if (!tableCreated && !missing(index->file))
                continue;
            if (locked)
                area.createIndex(index->file, index->tag, index->expression, indexKeyBlock(*index, number));
            else
                lines.push_back("Die Indexdatei "_cp + index->file + " fehlt. Sie wird angelegt, sobald ein "
                                "Fenster von "_cp + table.file + " geöffnet wird, während keine andere "
                                "Station einen Satz dieser Tabelle gesperrt hält."_cp);
        }
        area.unlockAll();
    });
    return lines;
}

// linked, secondName: the engine refused the file at the index's name unread, a link or a file with
// a second name (hard link) that may be another user's; a rebuild puts a new file in its place and
// writes nothing through it. stale: the index does not hold the table as it is, found by a walk of
// every key, or refused by the engine for a write of another program (another file at its name, or
// an index noted to be built again), which is no damage.
enum class IndexFit { sound, damaged, linked, secondName, stale, unknown };

struct CheckedIndex {
    const IndexDefinition* index;
    IndexFit fit;
};

// How the table's indexes stand to it, as adding each one finds it: the engine refuses a damaged
// file at once, one that does not hold the table's last state (an older copy put back, the table
// written without it), and one that another program wrote, or wrote the table beside, since the
// stations last closed it, or built, and that does not fit the table (every key compared with its
// record, made only where the record of the table's files cannot tell that it fits). Any other
// failure (a file another station holds, a lock's wait that ran out) is left to the next start or to
// the window that opens the table.
std::vector<CheckedIndex> checkIndexes(host::db::WorkArea& area,
                                       const std::vector<const IndexDefinition*>& indexes) {
    std::vector<CheckedIndex> checked;
    for (const IndexDefinition* index : indexes) {
        std::vector<host::Error> errors = quietly([&] { area.addIndex(index->file); });
        auto damage = std::find_if(errors.begin(), errors.end(), [](const host::Error& error) {
            return error.genCode == host::gen::kCorruption;
        });
        checked.push_back({index, damage == errors.end()
                                      ? (errors.empty() ? IndexFit::sound : IndexFit::unknown)
                                  : damage->osCode == ELOOP  ? IndexFit::linked
                                  : damage->osCode == EMLINK ? IndexFit::secondName
                                  : damage->osCode == ESTALE ? IndexFit::stale
                                                             : IndexFit::damaged});
    }
    return checked;
}

std::string rebuiltLine(const TableDefinition& table, const CheckedIndex& checked) {
    const std::string& index = checked.index->file;
    const std::string rebuilt = " aus "_cp + table.file + " neu aufgebaut worden."_cp;
    switch (checked.fit) {
        case IndexFit::damaged:
            return "Die Indexdatei "_cp + index + " war beschädigt und ist"_cp + rebuilt;
        case IndexFit::linked:
            return "An der Stelle der Indexdatei "_cp + index +
                   " stand eine Verknüpfung, der das Programm nicht folgt. Die Indexdatei ist"_cp + rebuilt;
        case IndexFit::secondName:
            return "Die Indexdatei "_cp + index +
                   " hatte mehrere Namen (harte Verknüpfungen) und kann die Datei eines anderen Benutzers "
                   "sein. Sie ist nicht beschrieben, sondern"_cp +
                   rebuilt;
        default:
            return "Die Indexdatei "_cp + index + " stimmte nicht mit "_cp + table.file +
                   " überein und ist"_cp + rebuilt;
    }
}

std::string leftLine(const TableDefinition& table, const CheckedIndex& checked) {
    const std::string& index = checked.index->file;
    // Built by the first window of the table that can take the table's lock, as a missing index is.
    const std::string later = " neu aufgebaut, sobald ein Fenster von "_cp + table.file +
                              " geöffnet wird, während keine andere Station einen Satz dieser Tabelle "
                              "gesperrt hält."_cp;
    switch (checked.fit) {
        case IndexFit::damaged:
            return "Die Indexdatei "_cp + index + " ist beschädigt. Sie wird"_cp + later;
        case IndexFit::linked:
            return "An der Stelle der Indexdatei "_cp + index +
                   " steht eine Verknüpfung, der das Programm nicht folgt. Die Indexdatei wird"_cp + later;
        case IndexFit::secondName:
            return "Die Indexdatei "_cp + index +
                   " hat mehrere Namen (harte Verknüpfungen) und kann die Datei eines anderen Benutzers "
                   "sein. Sie wird nicht beschrieben und"_cp +
                   later;
        default:
            return "Die Indexdatei "_cp + index + " stimmt nicht mit "_cp + table.file +
                   " überein. Sie wird"_cp + later;
    }
}

// Checks the table's indexes and builds every one again from the table's records that is damaged
// or does not fit the table; answers a line for the user per index rebuilt or left. A station that
// has the table open keeps using the index file it opened, and one put in its place would refuse
// its next save: the rebuild is made only with the table opened exclusively, when no station has
// it open, and left to a later start otherwise.
std::vector<std::string> rebuildUnfitIndexes(const TableDefinition& table) {
    std::vector<std::string> lines;
    std::vector<const IndexDefinition*> present;
    for (const IndexDefinition& index : table.indexes)
        if (host::files::exists(index.file))
            present.push_back(&index);
    if (present.empty())
        return lines;
    std::vector<CheckedIndex> unfit;
    withTable(table, [&](host::db::WorkArea& area, int) {
        for (const CheckedIndex& c : checkIndexes(area, present))
            if (c.fit != IndexFit::sound && c.fit != IndexFit::unknown)
                unfit.push_back(c);
    });
    if (unfit.empty())
        return lines;
    // Refused while another station has the table open: that is no fault, only a rebuild later.
    int before = host::db::selected();
    bool alone = false;
    quietly([&] { alone = host::db::open(table.file, host::db::OpenOptions().setShared(false)); });
    if (!alone) {
        host::db::select(before);
        for (const CheckedIndex& c : unfit)
            lines.push_back(leftLine(table, c));
        return lines;
    }
    int number = host::db::selected();
    host::db::WorkArea& area = host::db::area(number);
    for (const CheckedIndex& c : unfit) {
        if (area.createIndex(c.index->file, c.index->tag, c.index->expression,
                             indexKeyBlock(*c.index, number)))
            lines.push_back(rebuiltLine(table, c));
        area.clearOrders();
    }
    host::db::close(number);
    host::db::select(before);
    return lines;
}

// Removes what builds of the table's indexes left when a start or a window was killed while it
// built them (a temporary file as large as the index, build_leftovers.h), under the table's file
// lock, which every build holds: refused while another station holds a lock of the table (a build
// among them), and the next start looks again. Opens the table only where leftovers lie.
void removeBuildLeftovers(const TableDefinition& table) {
    bool any = std::any_of(table.indexes.begin(), table.indexes.end(), [](const IndexDefinition& index) {
        return !host::db::buildLeftovers(host::db::resolveDbPath(index.file, ".ntx")).empty();
    });
    if (!any)
        return;
    withTable(table, [&](host::db::WorkArea& area, int) {
        bool locked = false;
        quietly([&] { locked = area.lockFile(); });
        if (!locked)
            return;
        for (const IndexDefinition& index : table.indexes)
            area.removeBuildLeftovers(index.file);
        area.unlockAll();
    });
}

// The highest request number given so far, deleted requests included.
int requestsHighestNumber() {
    int highest = 0;
    withTable(programTable("VOROVOZ"),
              [&](host::db::WorkArea& area, int) { highest = highestRequestNumber(area); });
    return highest;
}

// The counter table holds one record that every request save locks and counts up. A table without
// a visible record (made just now, an interrupted creation, its record marked as deleted) would give
// every request the number 1; a counter made anew beside requests that have numbers (its file lost
// or removed) would give their numbers a second time. Repaired under the counter's file lock, which
// a station starting beside this one cannot take meanwhile: one of them repairs, the other finds the
// record.
void ensureCounterRecord() {
    withTable(programTable("ANFRNR"), [&](host::db::WorkArea& area, int) {
        area.goTop();
        if (!area.eof() || !area.lockFile())
            return;
        area.goTop();
        if (area.eof()) {
            uint32_t deletedBest = 0;
            double deletedValue = -1;
            for (uint32_t r = 1, n = area.lastRec(); r <= n; ++r) {
                area.goTo(r);
                double value = area.fieldGet("ANFRNR").number();
                if (area.isDeleted() && value > deletedValue) {
                    deletedBest = r;
                    deletedValue = value;
                }
            }
            if (deletedBest > 0) {
                area.goTo(deletedBest);
                area.recall();
            } else if (area.appendBlank()) {
                area.fieldPut("ANFRNR", requestsHighestNumber());
            }
            area.commit();
        }
        area.unlockAll();
    });
}

struct Made {
    std::vector<std::string> tables;  // the tables made
    bool refused = false;             // another station kept the start lock: nothing may be made
};

// Makes the tables that are missing with their indexes, under the start lock.
Made makeMissingTables(const std::string& directory) {
    Made made;
    std::vector<std::string>& created = made.tables;
    if (!anythingMissing())
        return made;
    DirectoryLock lock(directory);
    made.refused = !lock.mayMake();
    if (made.refused)
        return made;
    for (const TableDefinition& table : programTables()) {
        // Exclusive even under the directory lock: a station of an older build takes none. A file
        // whose state cannot be read is reported once, by the check that follows.
        if (missing(table.file) && host::db::createNewTable(table.file, table.fields)) {
            created.push_back(table.name);
            // Indexes of an empty table: built in no time.
            createMissingIndexes(table, true);
        }
    }
    return made;
}

}  // namespace

void CHECKINDEX() {
    std::shared_ptr<vkProgressItem> progress = progressItem();
    if (progress) {
        progress->Start();
        progress->SetMessage("Indizierung läuft"_cp);
    }
    // The work below dispatches nothing: the main window is shown painted first, not as an empty
    // frame with the progress item alone.
    host::ShowPaintedNow();
    std::string directory = dataDirectory();
    std::vector<std::string> lines;
    // Nothing is indexed without a data directory to write in: the status bar must not say the
    // indexing runs while the box says the program ends.
    auto stopProgress = [&] {
        if (progress)
            progress->Stop();
    };
    if (!directoryExists(directory)) {
        stopProgress();
        // Made by nobody here: a wrong path in the settings must not leave empty tables somewhere.
        host::db::handled([&] {
            host::db::fail("Datenverzeichnis nicht gefunden"_cp, shownDirectory(directory), host::gen::kOpen,
                           ENOENT);
        });
    } else if (::access(directory.c_str(), W_OK) != 0) {
        // Every save, lock and index in it needs to write there: said once, before any table fails.
        int reason = errno;
        stopProgress();
        host::db::handled([&] {
            host::db::fail("Datenverzeichnis schreibgeschützt"_cp, shownDirectory(directory),
                           host::gen::kWrite, reason);
        });
    } else {
        Made made = makeMissingTables(directory);
        const std::vector<std::string>& created = made.tables;
        for (const TableDefinition& table : programTables()) {
            if (std::find(created.begin(), created.end(), table.name) != created.end() ||
                fileState(table.file) != FileState::present)
                continue;
            withOneErrorBox([&] {
                removeBuildLeftovers(table);
                if (!made.refused)
                    for (std::string& line : createMissingIndexes(table, false))
                        lines.push_back(std::move(line));
                for (std::string& line : rebuildUnfitIndexes(table))
                    lines.push_back(std::move(line));
                if (table.name == "ANFRNR")
                    ensureCounterRecord();
            });
        }
        if (std::find(created.begin(), created.end(), "ANFRNR") != created.end())
            ensureCounterRecord();
    }
    stopProgress();
    if (!lines.empty()) {
        std::string text;
        for (const std::string& line : lines)
            text += (text.empty() ? "" : ";") + line;
        host::alertBox(nullptr, text, {"OK"}, "Indexdateien");
    }
}

}  // namespace vorovoz
