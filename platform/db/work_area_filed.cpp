// Whether the indexes still file a record at its number, asked where a save found the record changed
// under the window: another program's pack moves records without their keys, and a save that went on
// would show, or write, another record than the one the user edited.

#include <string>
#include <vector>

#include "platform/db/db_error.h"
#include "platform/db/field_codec.h"
#include "platform/db/ntx_index.h"
#include "platform/db/work_area.h"

namespace host::db {

namespace {

// Whether the index files record recno under key (among the entries of that key).
bool filedAt(NtxIndex& index, const std::string& key, uint32_t recno) {
    IndexEntry entry;
    for (bool found = index.seek(key, false, entry); found && entry.key == key; found = index.step(entry, true))
        if (entry.recno == recno)
            return true;
    return false;
}

}  // namespace

bool WorkArea::recordFiled(uint32_t recno, const std::vector<Value>& read) {
    if (!used() || orders_.empty() || recno == 0)
        return true;
    return handled([&] {
        placePendingKeys();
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
        auto look = [&] {
            unfit.clear();
            std::string now;
            if (recno <= table().refreshCount())
                table().readRecord(recno, now);
            for (const std::unique_ptr<Order>& o : orders_) {
                std::string key = now.empty() ? std::string() : o->keyOf(now);
                bool moved = !now.empty() && !filedAt(o->index(), key, recno);
                if (!moved && readKnown) {
                    std::string keyRead = o->keyOf(before);
                    moved = (now.empty() || keyRead != key) && filedAt(o->index(), keyRead, recno);
                }
                if (moved)
                    unfit.push_back(o.get());
            }
        };
        // Another station's unit writes its records before its index pages: under the header lock
        // none is half written. An index refused for what else it holds (one the table was written
        // without) tells nothing here: the save's own check goes on, and its next use meets that.
        try {
            if (!table().inUnit() && !table().exclusive()) {
                table().beginUnit();
                try {
                    look();
                } catch (...) {
                    table().endUnit();
                    throw;
                }
                table().endUnit();
            } else {
                look();
            }
        } catch (const Error&) {
            return;
        }
        if (unfit.empty())
            return;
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
}

}  // namespace host::db
