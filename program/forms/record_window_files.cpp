// How a record window goes on after an operation met a file's error: the tables it works on opened
// again, or no more writes taken. The one place that decides it; every command, save, delete and
// lookup of a record window runs through onFiles.

#include <cerrno>
#include <filesystem>

#include "library/application/message_boxes.h"
#include "library/data/table_open.h"
#include "library/dialogs/form_state.h"
#include "platform/core/cp850.h"
#include "platform/core/literal.h"
#include "platform/core/settings.h"
#include "platform/db/database.h"
#include "platform/db/db_error.h"
#include "program/forms/record_window.h"
#include "program/services/table_indexes.h"
#include "program/services/table_walk.h"
#include "program/services/tables.h"

namespace vorovoz {
namespace {

std::string upperName(const std::string& path) {
    return host::cp850::upper(std::filesystem::path(path).filename().string());
}

// A file's error that the table opened again gets past: another program put a file in place of the
// one the work area has open, or wrote into it (the area holds to the file it opened until it opens
// the table again), or an index was found damaged (built again at the open where it can be). A disk
// error, another station's lock or a refused permission is not mended so.
bool mendedByOpeningAgain(const host::Error& error) {
    if (error.osCode == ESTALE || error.genCode == host::gen::kMovedUnderIndexes)
        return true;
    return error.genCode == host::gen::kCorruption && error.osCode != EPERM &&
           upperName(error.fileName).ends_with(".NTX");
}

// Whether the error was met in the table of the area or one of its index files. The program's files
// all lie in the data directory, by their names in any case.
bool metIn(const host::Error& error, int number) {
    if (number <= 0 || !host::db::used(number))
        return false;
    host::db::WorkArea& area = host::db::area(number);
    std::string file = upperName(error.fileName);
    if (file == upperName(area.fileName()))
        return true;
    for (int order = 1; order <= area.orderCount(); ++order)
        if (file == upperName(area.orderFile(order)))
            return true;
    return false;
}

// Runs fn with every error offered to the handler dropped: what it may meet of a file is already
// told, or is not the user's to hear of.
template <class Fn>
void silently(Fn&& fn) {
    host::ErrorHandler previous = host::setErrorHandler([](const host::Error&) { return false; });
    fn();
    host::setErrorHandler(previous);
}

}  // namespace

int openLookupTable(const std::string& table, const std::vector<std::string>& indexFiles, OpenFailure told) {
    // Within an operation the table is opened under the program's own error handler, which tells a
    // failure once, in its words, with what became of the operation: the library's table open told it
    // first in an English box of its own, and the operation's box followed.
    const int before = host::db::selected();
    const bool opened = told == OpenFailure::toldByTheOpen ? DBOPEN(host::Value(), host::Value(), host::Value(table))
                                                            : host::db::open(table);
    if (!opened) {
        host::db::select(before);
        return 0;
    }
    int number = host::db::selected();
    if (!addTableIndexes(tableIndexFiles(table, indexFiles))) {
        host::db::close(number);
        return 0;
    }
    return number;
}

bool RecordWindow::openLookup(int& area, const std::string& table,
                              const std::vector<std::string>& indexFiles) {
    area = openLookupTable(table, indexFiles);
    if (area == 0)
        return false;
    lookups_.push_back({&area, table, indexFiles});
    return true;
}

void RecordWindow::closeLookups() {
    int before = host::db::selected();
    for (WindowTable& lookup : lookups_) {
        if (*lookup.area > 0)
            host::db::close(*lookup.area);
        *lookup.area = 0;
    }
    lookups_.clear();
    host::db::select(before);
}

std::vector<RecordWindow::WindowTable> RecordWindow::windowTables() {
    std::vector<WindowTable> tables{{&nDbSelect, settings_.table, tableIndexFiles(settings_.table)}};
    tables.insert(tables.end(), lookups_.begin(), lookups_.end());
    return tables;
}

bool RecordWindow::onFiles(FileOperation::Kind kind, const std::function<bool()>& operation) {
    if (kind != FileOperation::Kind::look && refusesWrites()) {
        tellWritesRefused();
        return false;
    }
    if (kind == FileOperation::Kind::save && editedRecordGone_) {
        tellEditedRecordGone();
        return false;
    }
    bool answer;
    std::vector<host::Error> met;
    {
        FileOperation scope(kind);
        answer = operation();
        met = scope.takeErrors();
    }
    goOnAfter(met);
    return answer;
}

void RecordWindow::goOnAfter(const std::vector<host::Error>& errors) {
    // A window closed by the operation (a close that saved) has nothing left to go on with.
    if (lDestroyed || nDbSelect <= 0)
        return;
    std::vector<WindowTable> again;
    for (const WindowTable& table : windowTables())
        for (const host::Error& error : errors)
            if (mendedByOpeningAgain(error) && metIn(error, *table.area)) {
                again.push_back(table);
                break;
            }
    if (again.empty())
        return;
    bool lost = false;
    bool shownFound = true;
    {
        // What the opening meets is told by its own boxes (the open's, the index's), whatever the
        // operation around this one has told already.
        FileOperation opening(FileOperation::Kind::look);
        for (WindowTable& table : again)
            if (!openAgain(table, table.area == &nDbSelect ? &shownFound : nullptr)) {
                lostTable_ = table.table;
                lost = true;
            }
        opening.takeErrors();
    }
    if (lost) {
        tellWritesRefused();
        return;
    }
    // A window showing a record shows it as the table now holds it; edits stay in the window, and
    // are saved only into the record they were made on.
    int state = GetChangeState();
    if (state == change_state::kUnchanged || state == change_state::kReadOnly) {
        readData();
        afterMove();
    } else if (state == change_state::kEdited && !shownFound) {
        editedRecordGone_ = true;
    }
}

bool RecordWindow::readRecordAt(host::db::WorkArea& area) const {
    const host::Array& read = *aReadBuffer;
    if (area.eof() || area.isDeleted() || int(read.size()) != area.fieldCount())
        return false;
    for (int i = 1; i <= area.fieldCount(); ++i)
        if (area.fieldGet(i) != read[std::size_t(i - 1)])
            return false;
    return true;
}

bool RecordWindow::findShownRecord(host::db::WorkArea& area, uint32_t recno) {
    // The record as the window read it: another program's table may hold it under another number
    // (a pack, a copy sorted otherwise) or no more (an older copy), and another record under its
    // number, which a save must not take for it.
    const host::Array& read = *aReadBuffer;
    auto isShown = [&] { return readRecordAt(area); };
    area.goTo(recno);
    if (isShown())
        return true;
    // Order 1 is the table's first index file: the window adds them in the order of their number.
    std::vector<std::string> files = tableIndexFiles(settings_.table);
    const IndexDefinition* first = files.empty() ? nullptr : indexDefinition(files.front());
    if (!first || area.orderCount() < 1)
        return false;
    const int order = area.order();
    area.setOrder(1);
    const std::string key = indexKey(*first, [&](std::string_view field) {
        int pos = area.fieldPos(field);
        return pos >= 1 && std::size_t(pos) <= read.size() ? read[std::size_t(pos - 1)] : host::Value();
    });
    bool found = false;
    if (area.seek(host::Value(key)))
        walkRecords(area, [&] {
            if (indexKey(*first, area.number()) != key)
                return false;
            found = isShown();
            return !found;
        });
    area.setOrder(order);
    return found;
}

bool RecordWindow::openAgain(WindowTable& table, bool* shownFound) {
    int old = *table.area;
    host::db::WorkArea& before = host::db::area(old);
    const int order = before.order();
    const uint32_t recno = before.recno();
    const bool atEnd = before.eof();
    const int selected = host::db::selected();
    // The old area may hold a lock from the failed operation, which would keep the new one from
    // building an index under the table's lock.
    silently([&] { before.unlockAll(); });
    int number = openLookupTable(table.table, table.indexFiles, OpenFailure::toldByTheOperation);
    if (number == 0) {
        host::db::select(selected);
        return false;
    }
    host::db::WorkArea& area = host::db::area(number);
    area.suspendNotifications();
    area.setOrder(order);
    bool found = atEnd || (shownFound ? findShownRecord(area, recno) : area.goTo(recno));
    if (shownFound)
        *shownFound = found;
    if (atEnd) {
        area.goTo(0);
    } else if (!found || (host::settings::deleted() && area.isDeleted())) {
        // The record is gone (deleted by this operation or another program, or not in the table
        // put in place of the window's): the one after its number, or the last one, never the end
        // position, where a save would append.
        area.goTo(recno);
        if (area.eof())
            area.goBottom();
        else if (host::settings::deleted() && area.isDeleted()) {
            area.skip(1);
            if (area.eof())
                area.skip(-1);
        }
    }
    area.resumeNotifications();
    *table.area = number;
    // Whatever the old area held unwritten was refused with the operation; its close drops the
    // window's registration there.
    silently([&] { host::db::close(old); });
    if (table.area == &nDbSelect) {
        cDbAlias = host::db::alias(number);
        registerClient(number);
        // The edit kept is of the record found here, compared field by field with what was read.
        readIndexFiles = area.indexFilesRead();
    }
    host::db::select(selected == old ? number : selected);
    return true;
}

void RecordWindow::tellEditedRecordGone() {
    ERRORBOX("Der Datensatz, den Sie ändern, steht nicht mehr so in "_cp + settings_.table +
                 ", wie Sie ihn gelesen haben: ein anderes Programm hat die Tabelle ersetzt oder geändert."
                 ";Ihre Änderungen bleiben im Fenster stehen, werden aber nicht gesichert, auch nicht als "
                 "neuer Datensatz. Mit Rückgängig zeigt das Fenster die Tabelle, wie sie jetzt ist."_cp,
             "Fehler");
}

void RecordWindow::tellWritesRefused() {
    ERRORBOX("Dieses Fenster sichert nichts mehr: "_cp + lostTable_ +
                 " konnte nach dem Fehler nicht wieder geöffnet werden.;Was Sie eingegeben haben, bleibt "
                 "im Fenster stehen. Bitte schließen Sie das Fenster und öffnen es wieder."_cp,
             "Fehler");
}

}  // namespace vorovoz
