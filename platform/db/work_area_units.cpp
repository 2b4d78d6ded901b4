// The write path of a work area: the record buffer, staged record changes and change units, the
// unit that appends a record. How a unit is made whole or not at all: docs/database-files.md.

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <utility>
#include <vector>

#include "platform/db/db_error.h"
#include "platform/db/work_area.h"

namespace host::db {

bool WorkArea::batching() const {
    // Nobody else writes a table opened exclusively, or one whose file lock this area holds: the
    // changes make one unit up to the next commit, the file's unlock, the close or a change of the
    // order list. Other stations keep reading meanwhile what the files held before the unit.
    return !table().readOnly() && (table().exclusive() || fileLocked_);
}

void WorkArea::flush(bool keysAtOnce) {
    if (!dirty_ && !keysPending_)
        return;
    bool changed = std::exchange(dirty_, false);
    bool appended = std::exchange(keysPending_, false);
    try {
        if (batching()) {
            openUnit();
            changeKeys(recno_, disk_, record_, appended);
            if (changed)
                table().stageRecord(recno_, record_);
            fileKeysTakenOut();
        } else {
            table().stageRecord(recno_, record_);
            // A change of keys is written at once, so that this area's own seeks and walks see it;
            // other changes wait for the next unit (unlock, commit, close, an append, a change of keys).
            // A caller that writes the staged changes next need not have the keys compared.
            if (keysAtOnce && std::any_of(orders_.begin(), orders_.end(),
                                          [&](const auto& o) { return !o->sameKey(disk_, record_); }))
                writeStaged(false);
        }
    } catch (...) {
        abandonUnit();
        rereadCurrent();
        throw;
    }
    disk_ = record_;
    entry_.reset();
}

void WorkArea::rereadCurrent() {
    // What the file holds is the record again.
    if (!eof_) {
        try {
            table().readRecord(recno_, disk_);
        } catch (...) {
        }
    }
    record_ = disk_;
    dirty_ = false;
    entry_.reset();
}

void WorkArea::writeStaged(bool durable) {
    if (unitOpen_)
        closeUnit(durable);
    else if (!table().staged().empty() && (durable || !writeRecordInPlace()))
        writeUnit(durable, nullptr, {});
}

bool WorkArea::writeRecordInPlace() {
    DbfTable& t = table();
    if (batching() || t.staged().size() != 1)
        return false;
    uint32_t recno = t.staged().first();
    try {
        if (!t.canWriteInPlace(recno))
            return false;
        // The file's record in memory kept from one update to the next.
        t.readFileRecord(recno, fileRecord_);
        std::string_view bytes(t.staged().find(recno), t.recordLength());
        for (auto& o : orders_)
            if (!o->sameKey(fileRecord_, bytes))
                return false;
        return t.writeInPlace(recno, fileRecord_);
    } catch (...) {
        // The change is not written: the record is what the file holds, as after a failed unit.
        t.dropStaged();
        throw;
    }
}

void WorkArea::openUnit() {
    if (unitOpen_)
        return;
    table().beginUnit();
    unitOpen_ = true;
    unitOrders_.clear();
}

void WorkArea::changeKeys(uint32_t recno, const std::string& before, const std::string& after, bool added) {
    for (auto& o : orders_) {
        std::string oldKey;
        if (!added) {
            if (o->sameKey(before, after))
                continue;
            oldKey = o->keyOf(before);
        }
        // The new key in memory kept from one record to the next: a load makes one a record.
        o->keyOf(after, keyBuffer_);
        if (!added && oldKey == keyBuffer_)
            continue;
        if (std::find(unitOrders_.begin(), unitOrders_.end(), o.get()) == unitOrders_.end()) {
            o->index().beginUnit();
            unitOrders_.push_back(o.get());
        }
        NtxIndex& index = o->index();
        if (added) {
            index.insertInUnit(keyBuffer_, recno);
        } else if (!index.unique()) {
            index.changeKey(oldKey, keyBuffer_, recno);
        } else {
            const std::pair<Order*, std::string> taken{o.get(), oldKey};
            const bool takenBefore =
                std::find(keysTakenOut_.begin(), keysTakenOut_.end(), taken) != keysTakenOut_.end();
            // A record of a key this unit took out with another record's entry has none to take out
            // (the key goes to a record still giving it once the unit's records are changed).
            if (takenBefore && !index.holdsKey(oldKey)) {
                index.insert(keyBuffer_, recno);
            } else {
                index.changeKey(oldKey, keyBuffer_, recno);
                if (!takenBefore && !index.holdsKey(oldKey))
                    keysTakenOut_.push_back(taken);
            }
        }
    }
}

void WorkArea::fileKeysTakenOut() {
    if (keysTakenOut_.empty())
        return;
    std::vector<std::pair<Order*, std::string>> taken = std::exchange(keysTakenOut_, {});
    DbfTable& t = table();
    std::string record, key;
    for (const auto& [order, wanted] : taken) {
        NtxIndex& index = order->index();
        if (index.holdsKey(wanted))
            continue;
        // Every record, the deleted ones too, as a build files them; a changed or appended one as
        // the unit writes it.
        const uint32_t count = t.recordCount();
        for (uint32_t r = 1; r <= count; ++r) {
            t.readRecord(r, record);
            order->keyOf(record, key);
            if (key == wanted) {
                index.insert(wanted, r);
                break;
            }
        }
    }
}

void WorkArea::placePendingKeys() {
    if (!keysPending_)
        return;
    keysPending_ = false;
    try {
        changeKeys(recno_, {}, disk_, true);
    } catch (...) {
        abandonUnit();
        throw;
    }
    // Field changes not yet flushed now change these keys, as for any other record.
}

void WorkArea::closeUnit(bool durable) {
    if (!unitOpen_)
        return;
    DbfTable& t = table();
    try {
        UnitLog& log = t.log();
        // The table's state the unit starts from, which every index of the area must hold: its
        // identity as before the unit gives it one.
        TableMark before = t.tableMark();
        const bool afterDurable = t.lastUnitDurable();
        // The commit: once the record is on disk, the unit survives any crash, also of the machine;
        // the writes in place that follow need no flush of their own. A unit that changes index
        // pages is flushed so even when it is no commit: the disk may keep some of its pages and
        // lose others, and a page split kept without its parent would lose committed keys.
        durable = t.logUnit(log, durable || !unitOrders_.empty());
        for (Order* o : unitOrders_)
            o->index().logUnit(log);
        // Every index of the area, changed or not, holds the table's state the unit leaves
        // (index_binding.h); the tags run on one a unit. A unit that is not synced changes no key of
        // them (one that does is synced), and a crash of the machine may keep its binding and lose
        // its log record: it keeps the mark the file holds, which the log's units then still explain.
        IndexBinding binding{t.tableMark().identity, log.tag(), durable ? newUnitMark() : 0, 0};
        for (auto& o : orders_)
            o->index().bindUnit(log, binding, before);
        const bool flushDue = log.writeUnitRecord(durable);
        // The bindings of the indexes whose keys the unit leaves as they are, written while the disk
        // writes the record: a crash of the machine may keep such a binding without the record, as
        // it may one of a unit that is not synced, and the index is then one unit ahead of its table,
        // which holds its state. Only after a durable unit, whose state a crash cannot take the table
        // back behind, so that no index is left two ahead; and not over a unit left unfinished.
        const bool ahead = durable && flushDue && afterDurable && orders_.size() > unitOrders_.size();
        // Rolled back on a failure from the first write in place on.
        bool inPlace = ahead;
        try {
            if (ahead) {
                log.startFlush();
                // Such a binding is the unit's last write into its file (nothing after the flush
                // writes an index whose keys stay): the look at the change time it left follows it
                // at once, still hidden behind the disk's work, and the moment in which another
                // program's write would pass for it is shorter. A rollback's write is a spell of
                // its own, looked at by the unit's end.
                for (auto& o : orders_)
                    if (o->index().writeBindingAhead())
                        t.state().settle(o->index().file());
            }
            if (flushDue)
                log.flushRecord();
            inPlace = true;
            t.writeUnit(!unitOrders_.empty());
            for (Order* o : unitOrders_)
                o->index().writeUnit();
            for (auto& o : orders_)
                o->index().writeBinding();
            // Nothing tells whether a station without a session lock is alive (a reader's read
            // locks over the whole span kept it from one), so a unit of it must not need writing
            // again for its machine's cache once finished: its writes reach the disk before the
            // header that finishes it, and its record says so.
            if (log.session() == 0) {
                std::vector<DbFile*> written{&t.file()};
                for (auto& o : orders_)
                    written.push_back(&o->index().file());
                syncTogether(written);
            }
            // Another program may write back a header it read before the unit over the unit's, which
            // then names the unit before: the log, which no other program writes, notes that this
            // station finished the unit, killed after or not. Before the unit's own header, so that
            // no kill leaves a finished unit unnoted: what is left is the header alone, and a unit
            // that needed its mark keeps it until then.
            t.log().noteFinished();
            t.finishUnit();
        } catch (...) {
            // Should the rollback fail too, the record stays for the next locker, who completes
            // the unit from it.
            if (inPlace) {
                try {
                    t.rollBackUnit();
                } catch (...) {
                }
            }
            throw;
        }
    } catch (...) {
        abandonUnit();
        throw;
    }
    for (Order* o : unitOrders_)
        o->index().endUnit();
    unitOrders_.clear();
    unitOpen_ = false;
    // Still under the header lock, the unit whole: a failed flush or checkpoint loses nothing, the log
    // keeps it.
    try {
        // Told once it returns: records written in place before it, whose bytes it may have
        // changed again, must not come back after a crash of the machine.
        if (durable && !t.durableForFieldsAcrossSectors())
            t.makeInPlaceWritesDurable();
        t.checkpointIfDue();
    } catch (...) {
        t.endUnit();
        throw;
    }
    t.endUnit();
}

void WorkArea::discardBatch() {
    discardChanges();
    if (!used() || !batching())
        return;
    abandonUnit();
    table().dropStaged();
    rereadCurrent();
}

void WorkArea::abandonUnit() {
    if (!unitOpen_)
        return;
    for (Order* o : unitOrders_)
        o->index().abortUnit();
    unitOrders_.clear();
    keysTakenOut_.clear();
    unitOpen_ = false;
    keysPending_ = false;
    table().abortUnit();
    // A record the unit appended is gone again.
    if (!eof_ && recno_ > table().recordCount())
        toEndPosition(false);
}

uint32_t WorkArea::writeUnit(bool durable, const std::string* append,
                             const std::function<void(uint32_t)>& appended) {
    try {
        openUnit();
    } catch (...) {
        // Refused before it began (the header lock's wait ran out): what it was to write is
        // dropped, as by a unit that fails later, so that the next unit (an unlock, a close) does
        // not write a change whose caller was told that it failed.
        table().dropStaged();
        rereadCurrent();
        throw;
    }
    uint32_t recno = 0;
    try {
        std::string old;
        std::string now;
        table().staged().forEachAscending([&](uint32_t r, std::string_view bytes) {
            table().readFileRecord(r, old);
            now.assign(bytes);
            changeKeys(r, old, now, false);
        });
        if (append) {
            recno = table().appendInUnit(*append);
            if (appended)
                appended(recno);
            changeKeys(recno, {}, *append, true);
        }
        fileKeysTakenOut();
    } catch (...) {
        abandonUnit();
        throw;
    }
    closeUnit(durable);
    return recno;
}

uint32_t WorkArea::appendUnit(const std::string& blank) {
    if (fileLocked_ || table().exclusive())
        return writeUnit(false, &blank, {});
    // The new record's lock is taken under the header lock, where its number is known. Another
    // station's file lock holds it while that station saves a new record of its own: from its file
    // lock to its append, and from its commit to its unlock, the header lock is free. Refused then,
    // the append waits for the other station's unlock without the header lock, which that station
    // needs, and tries again under it with the count its save has moved.
    auto deadline = std::chrono::steady_clock::now() + lockWaitLimit();
    uint32_t held = 0;  // a record lock taken by waiting, not yet known to be the new record's
    for (;;) {
        uint32_t busy = 0;
        uint32_t taken = 0;
        try {
            uint32_t recno = writeUnit(false, &blank, [&](uint32_t r) {
                if (r != held && !table().tryLockRecord(r)) {
                    busy = r;
                    fail("cannot append: record " + std::to_string(r) + " is locked by another station",
                         table().path(), gen::kSharing, EACCES);
                }
                taken = r;
            });
            if (held != 0 && held != taken)
                table().unlockRecord(held);
            return recno;
        } catch (...) {
            if (taken != 0 && taken != held)
                table().unlockRecord(taken);
            if (held != 0)
                table().unlockRecord(std::exchange(held, 0));
            if (busy == 0 || std::chrono::steady_clock::now() >= deadline || table().fileLockedInProcess())
                throw;
        }
        table().waitForRecordLock(busy);
        held = busy;
    }
}

bool WorkArea::appendBlank(bool releaseOthers) {
    appendFailed_ = true;
    if (!used())
        return false;
    bool ok = handled([&] {
        requireWritable(false);
        flush();
        const std::string& blank = table().blankRecord();
        uint32_t recno;
        bool pending = false;
        if (batching()) {
            openUnit();
            // The record's keys wait for its fields (flush): inserting the blank record's keys
            // now would mean taking them out again for the filled record's.
            try {
                recno = table().appendInUnit(blank);
            } catch (...) {
                abandonUnit();
                throw;
            }
            pending = true;
        } else {
            recno = appendUnit(blank);
        }
        if (releaseOthers && !fileLocked_) {
            locks_.forEach([&](uint32_t r) { table().unlockRecord(r); });
            locks_.clear();
        }
        locks_.insert(recno);
        record_ = disk_ = blank;
        recno_ = recno;
        eof_ = bof_ = false;
        dirty_ = false;
        keysPending_ = pending;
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
