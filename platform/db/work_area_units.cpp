// The write path of a work area: the record buffer, staged record changes and change units, the
// unit that appends a record. How a unit is made whole or not at all: docs/database-files.md.

#include <algorithm>
#include <cerrno>

#include "platform/db/db_error.h"
#include "platform/db/work_area.h"

namespace host::db {

void WorkArea::flush() {
    if (!dirty_)
        return;
    dirty_ = false;
    bool keysChange = std::any_of(orders_.begin(), orders_.end(),
                                  [&](const auto& o) { return o->keyOf(disk_) != o->keyOf(record_); });
    table().stageRecord(recno_, record_);
    disk_ = record_;
    entry_.reset();
    // A change of keys is written at once, so that this area's own seeks and walks see it; other
    // changes wait for the next unit (unlock, commit, close, an append, a change of keys).
    if (keysChange) {
        try {
            writeStaged(false);
        } catch (...) {
            // What the file holds is the record again.
            try {
                table().readRecord(recno_, disk_);
            } catch (...) {
            }
            record_ = disk_;
            throw;
        }
    }
}

void WorkArea::writeStaged(bool durable) {
    if (!table().staged().empty())
        writeUnit(durable, nullptr, {});
}

uint32_t WorkArea::writeUnit(bool durable, const std::string* append,
                             const std::function<void(uint32_t)>& appended) {
    DbfTable& t = table();
    t.beginUnit();
    std::vector<Order*> begun;
    uint32_t recno = 0;
    try {
        struct KeyChange {
            Order* order;
            std::string before;  // empty for a new record
            std::string after;
            uint32_t recno;
        };
        std::vector<KeyChange> changes;
        std::string old;
        for (auto& [r, bytes] : t.staged()) {
            if (r > t.recordCount())
                continue;
            t.readFileRecord(r, old);
            for (auto& o : orders_) {
                std::string before = o->keyOf(old), after = o->keyOf(bytes);
                if (before != after)
                    changes.push_back({o.get(), std::move(before), std::move(after), r});
            }
        }
        if (append) {
            recno = t.appendInUnit(*append);
            if (appended)
                appended(recno);
            for (auto& o : orders_)
                changes.push_back({o.get(), {}, o->keyOf(*append), recno});
        }
        for (KeyChange& c : changes) {
            NtxIndex& index = c.order->index();
            if (std::find(begun.begin(), begun.end(), c.order) == begun.end()) {
                index.beginUnit();
                begun.push_back(c.order);
            }
            if (!c.before.empty())
                index.erase(c.before, c.recno);
            index.insert(c.after, c.recno);
        }
        Journal& journal = t.journal();
        journal.reset();
        t.journalUnit(journal);
        for (Order* o : begun)
            o->index().journalUnit(journal);
        journal.write(durable);
        try {
            t.writeUnit();
            for (Order* o : begun)
                o->index().writeUnit();
            t.finishUnit();
            if (durable) {
                t.sync();
                for (Order* o : begun)
                    o->index().sync();
            }
            t.completeUnit();
        } catch (...) {
            // Should the rollback fail too, the journal stays for the next locker.
            try {
                journal.rollBackInMemory();
            } catch (...) {
            }
            throw;
        }
        journal.discard();
    } catch (...) {
        for (Order* o : begun)
            o->index().abortUnit();
        t.abortUnit();
        throw;
    }
    for (Order* o : begun)
        o->index().endUnit();
    t.endUnit();
    return recno;
}

bool WorkArea::appendBlank(bool releaseOthers) {
    appendFailed_ = true;
    if (!used())
        return false;
    bool ok = handled([&] {
        requireWritable(false);
        flush();
        std::string blank = table().blankRecord();
        uint32_t locked = 0;
        uint32_t recno;
        try {
            recno = writeUnit(false, &blank, [&](uint32_t r) {
                if (fileLocked_ || table().exclusive())
                    return;
                if (!table().tryLockRecord(r))
                    fail("cannot append: record " + std::to_string(r) + " is locked by another station",
                         table().path(), gen::kSharing, EACCES);
                locked = r;
            });
        } catch (...) {
            if (locked != 0)
                table().unlockRecord(locked);
            throw;
        }
        if (releaseOthers && !fileLocked_) {
            for (uint32_t r : locks_)
                table().unlockRecord(r);
            locks_.clear();
        }
        if (!isLocked(recno))
            locks_.insert(std::upper_bound(locks_.begin(), locks_.end(), recno), recno);
        record_ = disk_ = blank;
        recno_ = recno;
        eof_ = bof_ = false;
        dirty_ = false;
        entry_.reset();
        appendFailed_ = false;
    });
    if (ok) {
        deletedSinceMove_ = false;
        notifyMove(kNotifyAppend);
    }
    return ok;
}

}  // namespace host::db
