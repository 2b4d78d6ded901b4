#include "program/shell/check_index.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>
#include <utility>

#include "library/bars/vkProgressItem.h"
#include "library/bars/vkStatusBar.h"
#include "library/dialogs/app_functions.h"
#include "platform/core/literal.h"
#include "platform/core/settings.h"
#include "platform/db/database.h"
#include "platform/db/db_error.h"
#include "platform/db/db_file.h"
#include "platform/gui/message_box_window.h"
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

// The file whose lock the start holds while it checks the data directory. A file and not the
// directory itself: anyone who may list the directory can lock it, while this file is made open to
// the owner and the group alone.
const char* const kStartLockFile = "VOROVOZ.LCK";

// Holds an exclusive lock on the data directory's start lock file while it lives. Another program
// checking the same directory waits for it, and then finds every file made. The wait is bounded as
// the engine's lock waits are: a holder that never lets go is reported as another station's lock,
// so that no start hangs without a word.
class DirectoryLock {
public:
    explicit DirectoryLock(const std::string& directory)
        : file_((std::filesystem::path(directory) / kStartLockFile).string()) {
        // Read access is enough for the lock, so a file another member of the group made with
        // umask 022 serves as well. A link laid at its name is not followed.
        fd_ = ::open(file_.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0660);
        if (fd_ < 0)
            return;  // the files are then made without it: each is made exclusively anyway
        auto deadline = std::chrono::steady_clock::now() + host::db::lockWaitLimit();
        while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
            if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() >= deadline) {
                int reason = errno == EINTR ? EWOULDBLOCK : errno;
                ::close(std::exchange(fd_, -1));
                host::db::handled([&] {
                    host::db::fail("lock wait timed out: another station holds the lock", shownFile(),
                                   host::gen::kSharing, reason);
                });
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    ~DirectoryLock() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    DirectoryLock(const DirectoryLock&) = delete;
    DirectoryLock& operator=(const DirectoryLock&) = delete;

private:
    std::string shownFile() const {
        return shownDirectory(std::filesystem::path(file_).parent_path().string()) + kStartLockFile;
    }

    std::string file_;
    int fd_ = -1;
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

// Opens the table in a new work area for the run of fn; false when it could not be opened.
template <class Fn>
bool withTable(const TableDefinition& table, Fn fn) {
    if (!host::db::open(table.file))
        return false;
    int number = host::db::selected();
    fn(host::db::area(number), number);
    host::db::close(number);
    return true;
}

void createMissingIndexes(const TableDefinition& table, bool tableCreated) {
    std::vector<const IndexDefinition*> missing;
    for (const IndexDefinition& index : table.indexes)
        if (tableCreated || fileState(index.file) == FileState::missing)
            missing.push_back(&index);
    if (missing.empty())
        return;
    withTable(table, [&](host::db::WorkArea& area, int number) {
        for (const IndexDefinition* index : missing)
            area.createIndex(index->file, index->tag, index->expression, indexKeyBlock(*index, number));
    });
}

enum class IndexFit { sound, damaged, stale, unknown };

// How the index stands to its table. Adding it, the engine finds a damaged file; what another
// program did to the table without the index (records appended, changed, or the whole table
// written anew by a spreadsheet) shows only when every record is compared with its key, which the
// engine's check of the order does in one walk of the index. Any other failure (a file another
// station holds, say) is left to the window that opens it.
IndexFit indexFit(host::db::WorkArea& area, const IndexDefinition& index) {
    bool damaged = false;
    bool failed = false;
    host::ErrorHandler previous = host::setErrorHandler([&](const host::Error& error) {
        damaged = damaged || error.genCode == host::gen::kCorruption;
        failed = true;
        return false;
    });
    IndexFit fit = IndexFit::unknown;
    if (area.addIndex(index.file)) {
        bool fits = area.checkOrders().empty();
        fit = damaged  ? IndexFit::damaged
              : failed ? IndexFit::unknown
              : fits   ? IndexFit::sound
                       : IndexFit::stale;
    } else if (damaged) {
        fit = IndexFit::damaged;
    }
    host::setErrorHandler(previous);
    area.clearOrders();
    return fit;
}

// Builds every index of the table again from the table's records that is damaged or does not fit
// the table, as a missing one is made; answers a line for the user per index rebuilt.
std::vector<std::string> rebuildUnfitIndexes(const TableDefinition& table) {
    std::vector<std::string> rebuilt;
    if (table.indexes.empty())
        return rebuilt;
    withTable(table, [&](host::db::WorkArea& area, int number) {
        for (const IndexDefinition& index : table.indexes) {
            if (!host::files::exists(index.file))
                continue;
            IndexFit fit = indexFit(area, index);
            if (fit != IndexFit::damaged && fit != IndexFit::stale)
                continue;
            if (!area.createIndex(index.file, index.tag, index.expression, indexKeyBlock(index, number)))
                continue;
            rebuilt.push_back(fit == IndexFit::damaged
                                  ? "Die Indexdatei "_cp + index.file + " war beschädigt und ist aus "_cp +
                                        table.file + " neu aufgebaut worden."_cp
                                  : "Die Indexdatei "_cp + index.file + " stimmte nicht mit "_cp +
                                        table.file + " überein und ist aus "_cp + table.file +
                                        " neu aufgebaut worden."_cp);
            area.clearOrders();
        }
    });
    return rebuilt;
}

// The highest request number given so far, deleted requests included.
int requestsHighestNumber() {
    int highest = 0;
    withTable(programTable("VOROVOZ"),
              [&](host::db::WorkArea& area, int) { highest = highestRequestNumber(area); });
    return highest;
}

// The counter table holds one record that every request save locks and counts up. A table without
// a visible record would give every request the number 1; a counter made anew beside requests that
// have numbers (its file lost or removed) would give their numbers a second time.
void ensureCounterRecord(bool tableCreated) {
    const TableDefinition& counter = programTable("ANFRNR");
    if (tableCreated) {
        int next = requestsHighestNumber();
        withTable(counter, [&](host::db::WorkArea& area, int) {
            if (area.appendBlank())
                area.fieldPut("ANFRNR", next);
        });
        return;
    }
    bool visible = true;
    uint32_t deletedBest = 0;
    double deletedValue = -1;
    withTable(counter, [&](host::db::WorkArea& area, int) {
        area.goTop();
        visible = !area.eof();
        if (visible)
            return;
        for (uint32_t r = 1, n = area.lastRec(); r <= n; ++r) {
            area.goTo(r);
            double value = area.fieldGet("ANFRNR").number();
            if (area.isDeleted() && value > deletedValue) {
                deletedBest = r;
                deletedValue = value;
            }
        }
        if (deletedBest > 0 && area.lockRecord(deletedBest)) {
            area.goTo(deletedBest);
            area.recall();
            area.unlockAll();
        }
    });
    if (visible || deletedBest > 0)
        return;
    int next = requestsHighestNumber();
    withTable(counter, [&](host::db::WorkArea& area, int) {
        if (area.appendBlank())
            area.fieldPut("ANFRNR", next);
    });
}

}  // namespace

void CHECKINDEX() {
    std::shared_ptr<vkProgressItem> progress = progressItem();
    if (progress) {
        progress->Start();
        progress->SetMessage("Indizierung läuft"_cp);
    }
    std::string directory = dataDirectory();
    std::vector<std::string> rebuilt;
    if (!directoryExists(directory)) {
        // Made by nobody here: a wrong path in the settings must not leave empty tables somewhere.
        host::db::handled([&] {
            host::db::fail("Datenverzeichnis nicht gefunden"_cp, shownDirectory(directory), host::gen::kOpen,
                           ENOENT);
        });
    } else if (::access(directory.c_str(), W_OK) != 0) {
        // Every save, lock and index in it needs to write there: said once, before any table fails.
        int reason = errno;
        host::db::handled([&] {
            host::db::fail("Datenverzeichnis schreibgeschützt"_cp, shownDirectory(directory),
                           host::gen::kWrite, reason);
        });
    } else {
        DirectoryLock lock(directory);
        for (const TableDefinition& table : programTables()) {
            FileState state = fileState(table.file);
            if (state == FileState::unreadable)
                continue;
            // Exclusive even under the directory lock: a station of an older build takes none.
            bool created = state == FileState::missing;
            if (created && !host::db::createNewTable(table.file, table.fields))
                continue;
            if (!created)
                for (std::string& line : rebuildUnfitIndexes(table))
                    rebuilt.push_back(std::move(line));
            createMissingIndexes(table, created);
            if (table.name == "ANFRNR")
                ensureCounterRecord(created);
        }
    }
    if (progress)
        progress->Stop();
    if (!rebuilt.empty()) {
        std::string text;
        for (const std::string& line : rebuilt)
            text += (text.empty() ? "" : ";") + line;
        host::alertBox(nullptr, text, {"OK"}, "Indexdateien");
    }
}

}  // namespace vorovoz
