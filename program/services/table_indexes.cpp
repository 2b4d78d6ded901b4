#include "program/services/table_indexes.h"

#include <algorithm>
#include <cerrno>
#include <chrono>

#include "library/application/message_boxes.h"
#include "platform/core/error.h"
#include "platform/core/literal.h"
#include "platform/db/database.h"
#include "platform/db/db_error.h"
#include "platform/db/db_file.h"
#include "platform/threads/sleep.h"
#include "program/services/tables.h"

namespace vorovoz {
namespace {

const TableDefinition* tableOf(const IndexDefinition& index) {
    for (const TableDefinition& table : programTables())
        for (const IndexDefinition& own : table.indexes)
            if (&own == &index)
                return &table;
    return nullptr;
}

// An index a build puts right: not there, damaged, written by another program, noted to be built
// again, or a link or second name laid at its name. Another station's lock, a disk that fails or a
// permission that is missing are not.
bool buildMends(const host::Error& error) {
    if (error.genCode == host::gen::kOpen && error.osCode == ENOENT)
        return true;
    if (error.osCode == ESTALE)
        return true;
    return error.genCode == host::gen::kCorruption && error.osCode != EPERM;
}

// Adds the files after those the area has, building again each one a build mends; false when one
// could not be added, the user told.
bool addEach(host::db::WorkArea& area, int number, const std::vector<std::string>& files) {
    std::size_t had = std::size_t(area.orderCount());
    std::size_t next = 0;
    while (next < files.size()) {
        std::vector<std::string> rest(files.begin() + std::ptrdiff_t(next), files.end());
        std::vector<host::Error> met;
        host::ErrorHandler previous = host::setErrorHandler([&](const host::Error& error) {
            met.push_back(error);
            return false;
        });
        bool added = area.addIndexes(rest);
        host::setErrorHandler(previous);
        if (added)
            break;
        std::size_t failed = std::min(std::size_t(area.orderCount()) - had, files.size() - 1);
        const IndexDefinition* index = indexDefinition(files[failed]);
        const TableDefinition* table = index ? tableOf(*index) : nullptr;
        bool mendable = table && !met.empty() && buildMends(met.front());
        // Under the table's file lock, so the build holds every record, and no other station's
        // record lock stands: a station holding one may be writing keys this build would miss.
        bool built = false;
        if (mendable) {
            bool locked = false;
            bool found = false;
            host::ErrorHandler kept = host::setErrorHandler([](const host::Error&) { return false; });
            // Another station that met the same fault builds the index under the same lock: once
            // it has the lock, or once it got it after the other's build, the file at the name is
            // added as it is where it fits now, and built only where it does not. A station that
            // holds the lock is waited for a while, as its build may be under way.
            const auto limit = host::db::lockWaitLimit();
            for (auto waited = std::chrono::milliseconds(0);; waited += std::chrono::milliseconds(50)) {
                locked = area.lockFile();
                found = area.addIndexes({files[failed]});
                if (found || locked || waited >= limit)
                    break;
                host::Sleep(5);
            }
            host::setErrorHandler(kept);
            if (locked && !found)
                built = area.createIndex(index->file, index->tag, index->expression,
                                         indexKeyBlock(*index, number));
            built = built || found;
            if (locked)
                area.unlockAll();
            if (!built && !locked) {
                ERRORBOX("Die Indexdatei "_cp + index->file + " kann nicht geöffnet werden: sie "_cp +
                             (met.front().genCode == host::gen::kOpen ? "fehlt" : "passt nicht zu "_cp + table->file) +
                             ".;Sie wird neu aufgebaut, sobald ein Fenster von "_cp + table->file +
                             " geöffnet wird, während keine andere Station einen Satz dieser Tabelle "
                             "gesperrt hält. Bitte öffnen Sie das Fenster später noch einmal."_cp,
                         "Fehler");
                return false;
            }
        }
        if (!built) {
            // What a build does not mend goes to the program's handler, which says what it is.
            for (const host::Error& error : met)
                if (previous)
                    previous(error);
            ERRORBOX("Die Indexdatei "_cp + files[failed] + " kann nicht geöffnet werden."_cp, "Fehler");
            return false;
        }
        next = failed + 1;
    }
    return true;
}

}  // namespace

bool addTableIndexes(const std::vector<std::string>& files) {
    host::db::WorkArea& area = host::db::area();
    int number = host::db::selected();
    int order = area.order();
    if (!addEach(area, number, files))
        return false;
    if (area.orderCount() > 0)
        area.setOrder(order > 0 ? order : 1);
    return true;
}

}  // namespace vorovoz
