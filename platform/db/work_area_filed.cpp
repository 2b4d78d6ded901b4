// Whether the record at a number is still the one a window read there, asked where a save found the
// record changed under the window: another program's pack moves records without their keys, and a
// save that went on would show, or write, another record than the one the user edited.

#include <algorithm>
#include <string>
#include <vector>

#include "platform/db/db_error.h"
#include "platform/db/field_codec.h"
#include "platform/db/ntx_index.h"
#include "platform/db/work_area.h"

namespace host::db {

namespace {

[[noreturn]] void failBuiltAgain(const std::string& table) {
    fail("the table's indexes were built again since the record was read (records another program moved "
         "or wrote without them, found by another station): whether the record at its number is still the "
         "one read cannot be told; nothing was written",
         table, gen::kMovedUnderIndexes, ESTALE);
}

}  // namespace

bool WorkArea::filedAt(NtxIndex& index, const std::string& key, uint32_t recno, bool elsewhere) {
    IndexEntry entry;
    for (bool found = index.seek(key, false, entry); found && entry.key == key; found = index.step(entry, true))
        if ((entry.recno == recno) != elsewhere)
            return true;
    return false;
}

WorkArea::IndexFilesRead WorkArea::indexFilesRead() const {
    IndexFilesRead files{orders_.size(), 0};
    for (const std::unique_ptr<Order>& o : orders_)
        files.takenUp += o->index().filesTakenUp();
    return files;
}

bool WorkArea::recordFiled(uint32_t recno, const std::vector<Value>& read, const IndexFilesRead& readUnder) {
    if (!used() || orders_.empty() || recno == 0)
        return true;
    bool filed = false;
    handled([&] {
        filed = false;
        placePendingKeys();
        // A file another station built at an index's name since the read files the table as it is
        // now, a record moved there at the number of the one read as well as one another station
        // changed: its keys cannot tell the two apart.
        bool builtAgain = indexFilesRead() != readUnder;
        for (size_t i = 0; i < orders_.size() && !builtAgain; ++i)
            builtAgain = !orders_[i]->index().file().stillNamedByPath();
        if (builtAgain)
            failBuiltAgain(table().path());
        // The record as the window read it, for the keys it was filed under then. A field that does
        // not take its value (a form's own read buffer) leaves that check out.
        std::string before = table().blankRecord();
        bool readKnown = read.size() == table().fields().size();
        for (size_t i = 0; readKnown && i < read.size(); ++i) {
            const Field& f = table().fields()[i];
            if (f.type == 'M')
                continue;
            try {
                encodeFieldInto(f, read[i], before.data() + f.offset);
            } catch (const Error&) {
                readKnown = false;
            }
        }
        std::vector<Order*> unfit;
        bool cannotTell = false;
        auto look = [&] {
            unfit.clear();
            cannotTell = false;
            std::string now;
            if (recno <= table().refreshCount())
                table().readRecord(recno, now);
            // Whether every index gives the record now at the number the key of the one read: then no
            // index can tell the one from another record of those keys moved there.
            bool keysAsRead = readKnown && !now.empty();
            for (const std::unique_ptr<Order>& o : orders_) {
                std::string key = now.empty() ? std::string() : o->keyOf(now);
                bool moved = !now.empty() && !filedAt(o->index(), key, recno);
                if (!moved && readKnown) {
                    std::string keyRead = o->keyOf(before);
                    keysAsRead = keysAsRead && keyRead == key;
                    moved = (now.empty() || keyRead != key) && filedAt(o->index(), keyRead, recno);
                }
                if (moved)
                    unfit.push_back(o.get());
            }
            // Another program that moves records without the indexes (a pack, a sort, two records
            // swapped in place) may put at the number a record that shares every key with the one
            // read: the indexes file it there as they filed the one read. Another station of this
            // engine moves no record, and changes record and keys in one unit.
            bool fieldsAsRead = true;
            for (size_t i = 0; keysAsRead && fieldsAsRead && i < read.size(); ++i) {
                const Field& f = table().fields()[i];
                const std::string_view bytes = std::string_view(now).substr(f.offset, f.width);
                fieldsAsRead = f.type == 'M' || decodeField(f, bytes) == read[i];
            }
            const bool movedUnseen =
                unfit.empty() && keysAsRead && !fieldsAsRead && table().writtenByOthers();
            if (unfit.empty() && !movedUnseen)
                return;
            // The table was written without its indexes: an index whose keys happen to fit at this
            // number may miss a record elsewhere, and would be met at the next save, a second box
            // and a second build. Each is compared whole with the table now, once.
            for (const std::unique_ptr<Order>& o : orders_) {
                if (std::find(unfit.begin(), unfit.end(), o.get()) != unfit.end())
                    continue;
                std::string fault;
                try {
                    fault = verify(*o);
                } catch (const Error& e) {
                    if (e.genCode != gen::kCorruption || e.fileName != o->path())
                        throw;
                    fault = e.description;
                }
                if (!fault.empty())
                    unfit.push_back(o.get());
            }
            // Every index fits the table as it is now, and one other record at least gives the keys
            // read (two such records swapped in place): which of them is the one read cannot be told.
            if (movedUnseen && unfit.empty()) {
                cannotTell = true;
                for (const std::unique_ptr<Order>& o : orders_)
                    cannotTell = cannotTell && filedAt(o->index(), o->keyOf(now), recno, true);
            }
        };
        // Another station's unit writes its records before its index pages: under the header lock
        // none is half written. Whatever stops the look (an index refused already, a read that
        // failed) leaves the record unknown: refused as well.
        underHeaderLock(look);
        // The look takes up a file another station built at an index's name meanwhile.
        if (indexFilesRead() != readUnder)
            failBuiltAgain(table().path());
        if (cannotTell)
            fail("another program wrote the table, and the record at the number read gives the keys of the "
                 "record read, as another record does: whether it is still the one read cannot be told; "
                 "nothing was written",
                 table().path(), gen::kMovedUnderIndexes, ESTALE);
        if (unfit.empty()) {
            filed = true;
            return;
        }
        const std::string what = "record " + std::to_string(recno) +
                                 " is not where the index files it: another program moved the table's records "
                                 "(a pack) or wrote one without the index; create the index again";
        for (Order* o : unfit)
            o->index().unfit(what, ESTALE);
        Error error("the table's records are not where its indexes file them: another program moved them (a "
                    "pack) or wrote one without the indexes; nothing was written, and the indexes are to be "
                    "built again",
                    table().path(), gen::kMovedUnderIndexes, ESTALE);
        error.count = uint32_t(unfit.size());
        throw error;
    });
    return filed;
}

}  // namespace host::db
