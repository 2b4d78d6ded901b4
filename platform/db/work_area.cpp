#include "platform/db/work_area.h"

#include <algorithm>

#include "platform/core/settings.h"
#include "platform/core/yield_point.h"
#include "platform/db/db_error.h"

namespace host::db {

WorkArea::~WorkArea() {
    try {
        close();
    } catch (...) {
        // A destructor cannot report; close() has released everything on every path.
    }
}

std::string WorkArea::fileName() const {
    return used() ? table().path() : std::string();
}

bool WorkArea::readOnly() const {
    return used() && table().readOnly();
}

bool WorkArea::shared() const {
    return used() && !table().exclusive();
}

void WorkArea::attach(std::unique_ptr<DbfTable> table, std::string alias) {
    table_ = std::move(table);
    alias_ = std::move(alias);
    try {
        if (!toEdge(true))
            toEndPosition(true);
    } catch (...) {
        // A table whose first record cannot be read is not opened.
        table_.reset();
        alias_.clear();
        throw;
    }
}

bool WorkArea::close() {
    if (!used())
        return true;
    // The area is released also when the error handler throws (or none is set): a close that failed
    // must not leave the table open, its locks held and its alias taken.
    struct Release {
        WorkArea& area;
        ~Release() { area.release(); }
    } release{*this};
    return handled([&] {
        flush();
        if (table().readOnly()) {
            // Only a note of records it told, which its handler heard, to take out of the log.
            table().closeLog({});
        } else {
            writeStaged(false);
            std::vector<const DbFile*> indexes;
            for (const std::unique_ptr<Order>& o : orders_)
                indexes.push_back(&o->index().file());
            table().closeLog(indexes);
            // A commit would ask the table's name before it told them safe; the close tells them done.
            table().requireInPlaceWritesNamed();
        }
    });
}

void WorkArea::release() {
    orders_.clear();
    table_.reset();  // closing the file description drops every lock of this area
    alias_.clear();
    order_ = 0;
    locks_.clear();
    fileLocked_ = false;
    clients_.clear();
    suspended_ = 0;
    recno_ = 0;
    eof_ = bof_ = true;
    found_ = false;
    dirty_ = false;
    keysPending_ = false;
    record_.clear();
    disk_.clear();
    entry_.reset();
}

void WorkArea::requireTable() const {
    if (!used())
        fail("work area " + std::to_string(number_) + " is not in use", {}, gen::kNoTable);
}

void WorkArea::requireWritable(bool lockNeeded) const {
    requireTable();
    if (table().readOnly())
        fail("table is open read-only", table().path(), gen::kReadOnly);
    if (lockNeeded && !table().exclusive() && !fileLocked_ && !isLocked(recno_))
        fail("lock required: record " + std::to_string(recno_) + " is not locked by this work area",
             table().path(), gen::kUnlocked);
}

// --- Fields -------------------------------------------------------------------------------------

int WorkArea::fieldCount() const {
    return used() ? int(table().fields().size()) : 0;
}

std::string WorkArea::fieldName(int pos) const {
    return pos >= 1 && pos <= fieldCount() ? table().fields()[size_t(pos - 1)].name : std::string();
}

int WorkArea::fieldPos(std::string_view name) const {
    return used() ? table().fieldPos(name) : 0;
}

char WorkArea::fieldType(int pos) const {
    return pos >= 1 && pos <= fieldCount() ? table().fields()[size_t(pos - 1)].type : char(0);
}

int WorkArea::fieldTypeCode(int pos) const {
    char type = fieldType(pos);
    return type ? db::fieldTypeCode(type) : 0;
}

int WorkArea::fieldWidth(int pos) const {
    return pos >= 1 && pos <= fieldCount() ? int(table().fields()[size_t(pos - 1)].width) : 0;
}

int WorkArea::fieldDecimals(int pos) const {
    return pos >= 1 && pos <= fieldCount() ? int(table().fields()[size_t(pos - 1)].decimals) : 0;
}

Value WorkArea::fieldGet(int pos) const {
    if (!used() || pos < 1 || size_t(pos) > table().fields().size())
        return {};
    const Field& f = table().fields()[size_t(pos - 1)];
    return decodeField(f, std::string_view(buffer()).substr(f.offset, f.width));
}

bool WorkArea::fieldPut(int pos, const Value& value) {
    if (pos < 1 || pos > fieldCount() || eof_)
        return false;
    return handled([&] {
        const Field& f = table().fields()[size_t(pos - 1)];
        // A save that writes many fields must be able to tell the user which one was refused.
        try {
            requireWritable(true);
            if (!dirty_)
                record_.assign(disk_);
            if (encodeFieldInto(f, value, record_.data() + f.offset))
                dirty_ = true;
        } catch (Error& error) {
            error.field = f.name;
            throw;
        }
    });
}

bool WorkArea::fieldHolds(int pos, std::string_view text) const {
    return pos < 1 || pos > fieldCount() ||
           firstUnheld(table().fields()[size_t(pos - 1)], text) == std::string_view::npos;
}

void WorkArea::discardChanges() {
    if (dirty_ || keysPending_)
        record_.assign(disk_);
    dirty_ = false;
}

std::vector<Value> WorkArea::values() const {
    std::vector<Value> all;
    all.reserve(size_t(fieldCount()));
    for (int i = 1; i <= fieldCount(); ++i)
        all.push_back(fieldGet(i));
    return all;
}

bool WorkArea::isDeleted() const {
    return used() && !eof_ && !buffer().empty() && buffer()[0] == '*';
}

// --- Buffer and positioning ------------------------------------------------------------------------

void WorkArea::load(uint32_t recno) {
    table().readRecord(recno, candidate_);
    acceptCandidate(recno);
}

bool WorkArea::readCandidate(uint32_t recno) {
    table().readRecord(recno, candidate_);
    return passes(candidate_);
}

void WorkArea::acceptCandidate(uint32_t recno) {
    acceptRecord(recno);
    entry_.reset();
}

void WorkArea::acceptRecord(uint32_t recno) {
    // The record read to decide on it becomes the buffer: each move reads the record once, and the
    // buffers keep their memory from one record to the next. No copy is made for changes until
    // there is one.
    std::swap(disk_, candidate_);
    recno_ = recno;
    eof_ = bof_ = false;
    dirty_ = false;
}

void WorkArea::acceptEntry(const IndexEntry& entry) {
    acceptRecord(entry.recno);
    if (!entry_ || &entry != &*entry_)
        entry_ = entry;
    // A walk reads the records of the next keys next: their bytes are on their way meanwhile, two
    // at a time, as one record's handling is shorter than a wait for memory.
    NtxIndex& index = controlling()->index();
    for (int ahead = 1; ahead <= 2; ++ahead)
        if (uint32_t next = index.followingRecno(ahead))
            table().prefetchRecord(next);
}

void WorkArea::toEndPosition(bool emptyScope) {
    recno_ = table().recordCount() + 1;
    disk_.assign(table().recordLength(), ' ');
    eof_ = true;
    bof_ = emptyScope;
    dirty_ = false;
    entry_.reset();
}

bool WorkArea::passes(const std::string& record) const {
    // The setting is asked under the settings' lock, so only for a record that carries the mark:
    // a walk reads it for every record it passes.
    return record.empty() || record[0] != '*' || !settings::deleted();
}

void WorkArea::notifyMove(int code) {
    // Every move is a cheap place for a long loop on the GUI thread to let the display keep up.
    yieldPoint();
    if (deletedSinceMove_) {
        deletedSinceMove_ = false;
        code = kNotifyAppend;
    }
    if (suspended_ > 0)
        return;
    // Copied: a client may register or deregister clients while it is notified.
    std::vector<std::weak_ptr<NotificationClient>> clients = clients_;
    for (auto& weak : clients)
        if (auto client = weak.lock())
            client->notify(kNotifyEvent, code);
}

bool WorkArea::inTable(const IndexEntry& entry, uint32_t count, const Order& order) const {
    // No record has number 0; such a key is damage, never a record another station is appending.
    if (entry.recno == 0)
        order.unfit("damaged index file: a key of record 0");
    return entry.recno <= count;
}

IndexEntry& WorkArea::currentEntry() {
    if (!entry_)
        entry_ = IndexEntry{controlling()->keyOf(disk_), recno_};
    return *entry_;
}

bool WorkArea::toEdge(bool top) {
    uint32_t count = table().countInMove();
    if (Order* o = controlling()) {
        NtxIndex& index = o->index();
        for (auto e = top ? index.first() : index.last(); e; e = top ? index.next(*e) : index.prev(*e)) {
            // Keys of a record another station is appending may be there before the record counts.
            if (!inTable(*e, count, *o))
                continue;
            if (readCandidate(e->recno) && walkLands(*o, *e)) {
                acceptEntry(*e);
                return true;
            }
        }
        return false;
    }
    for (uint32_t r = top ? 1 : count; r >= 1 && r <= count; top ? ++r : --r) {
        if (readCandidate(r)) {
            acceptCandidate(r);
            return true;
        }
    }
    return false;
}

bool WorkArea::step(bool forward) {
    if (Order* o = controlling()) {
        NtxIndex& index = o->index();
        uint32_t count = table().recordCount();
        // The walk moves the current entry itself, whose key keeps its memory from one move to the
        // next; until a record is accepted the entry is not the current record's.
        IndexEntry& e = currentEntry();
        try {
            while (index.step(e, forward)) {
                if (e.recno > count)
                    count = table().refreshCount();
                if (!inTable(e, count, *o))
                    continue;
                if (readCandidate(e.recno) && walkLands(*o, e)) {
                    acceptEntry(e);
                    return true;
                }
            }
        } catch (...) {
            entry_.reset();
            throw;
        }
        entry_.reset();
        return false;
    }
    for (uint32_t r = forward ? recno_ + 1 : recno_ - 1; r >= 1; forward ? ++r : --r) {
        if (r > table().recordCount() && r > table().refreshCount())
            return false;
        if (readCandidate(r)) {
            acceptCandidate(r);
            return true;
        }
    }
    return false;
}

// --- Moves ---------------------------------------------------------------------------------------

uint32_t WorkArea::lastRec() {
    if (!used())
        return 0;
    uint32_t count = table().recordCount();
    handled([&] { count = table().refreshCount(); });
    return count;
}

bool WorkArea::goTo(uint32_t recno) {
    return moveBy(kNotifyMove, [&] {
        uint32_t count = table().recordCount();
        if (recno >= 1 && (recno <= count || recno <= (count = table().refreshCount())))
            load(recno);
        else
            toEndPosition(count == 0);
    });
}

bool WorkArea::goTop() {
    return moveBy(kNotifyMove, [&] {
        if (!toEdge(true))
            toEndPosition(true);
    });
}

bool WorkArea::goBottom() {
    return moveBy(kNotifyMove, [&] {
        if (!toEdge(false))
            toEndPosition(true);
    });
}

bool WorkArea::skip(long n) {
    return moveBy(kNotifySkip, [&] {
        if (n == 0) {
            // Another station's change of the record becomes visible here.
            if (!eof_) {
                bool bof = bof_;
                load(recno_);
                bof_ = bof;
            }
            return;
        }
        if (n > 0) {
            bof_ = false;
            for (long i = 0; i < n && !eof_; ++i)
                if (!step(true))
                    toEndPosition(false);
            return;
        }
        long remaining = -n;
        if (eof_) {
            if (!toEdge(false)) {
                toEndPosition(true);
                return;
            }
            --remaining;
        }
        for (; remaining > 0; --remaining) {
            if (!step(false)) {
                if (!toEdge(true))
                    toEndPosition(true);
                bof_ = true;
                return;
            }
        }
    });
}

long WorkArea::skipper(long n) {
    long moved = 0;
    if (!used() || lastRec() == 0)
        return 0;
    if (n == 0) {
        if (!eof_)
            skip(0);
        return 0;
    }
    while (n > 0 && moved < n) {
        skip(1);
        if (eof_) {
            skip(-1);
            break;
        }
        ++moved;
    }
    while (n < 0 && moved > n) {
        skip(-1);
        if (bof_)
            break;
        --moved;
    }
    return moved;
}

// --- Changes and locks ---------------------------------------------------------------------------

bool WorkArea::deleteMark() {
    if (!used() || eof_)
        return false;
    return handled([&] {
        requireWritable(true);
        if (!dirty_)
            record_.assign(disk_);
        record_[0] = '*';
        dirty_ = true;
        flush();
        deletedSinceMove_ = true;
    });
}

bool WorkArea::recall() {
    if (!used() || eof_)
        return false;
    return handled([&] {
        requireWritable(true);
        if (!dirty_)
            record_.assign(disk_);
        record_[0] = ' ';
        dirty_ = true;
        flush();
    });
}

bool WorkArea::isLocked(uint32_t recno) const {
    return locks_.contains(recno);
}

std::vector<uint32_t> WorkArea::lockedRecords() const {
    return locks_.ascending();
}

bool WorkArea::lockRecord(uint32_t recno) {
    if (!used())
        return false;
    if (recno == 0)
        recno = recno_;
    bool locked = false;
    bool taken = false;
    bool ok = handled([&] {
        if (recno < 1 || (recno > table().recordCount() && recno > table().refreshCount()))
            return;
        if (!isLocked(recno)) {
            if (!fileLocked_ && !table().tryLockRecord(recno))
                return;
            locks_.insert(recno);
            taken = true;
        }
        // Another station may have saved the record since this area read it: what is changed
        // under the lock must start from what the file holds now.
        if (taken && recno == recno_ && !eof_ && !dirty_ && !keysPending_) {
            table().readRecord(recno, disk_);
            entry_.reset();
        }
        locked = true;
    });
    if (!ok && taken)
        unlockRecord(recno);
    return locked;
}

void WorkArea::unlockRecord(uint32_t recno) {
    if (!used() || !isLocked(recno))
        return;
    // The record's bytes reach the file before another station can take the lock (under the file
    // lock or an exclusive open nobody else can take it: the unit goes on). When this is the area's
    // only record lock, the unit that writes it lets go of it with the header lock.
    if (!fileLocked_ && locks_.size() == 1)
        table().releaseRecordWithHeader(recno);
    handled([&] {
        bool writesNext = !batching();
        if (recno == recno_)
            flush(!writesNext);
        if (writesNext)
            writeStaged(false);
    });
    bool released = table().recordReleasedWithHeader();
    if (!fileLocked_ && !released)
        table().unlockRecord(recno);
    locks_.erase(recno);
}

void WorkArea::unlockAll() {
    if (!used())
        return;
    // The unit of a file lock ends with it; an exclusive table's goes on.
    handled([&] {
        flush();
        if (!table().exclusive())
            writeStaged(false);
    });
    if (fileLocked_) {
        table().unlockFile();
        fileLocked_ = false;
    } else {
        locks_.forEach([&](uint32_t r) { table().unlockRecord(r); });
    }
    locks_.clear();
}

bool WorkArea::lockFile() {
    if (!used())
        return false;
    if (fileLocked_)
        return true;
    bool locked = false;
    handled([&] {
        flush();
        // The file lock takes over the ranges of this area's record locks.
        if (table().tryLockFile()) {
            locks_.clear();
            fileLocked_ = locked = true;
        }
    });
    return locked;
}

bool WorkArea::commit() {
    if (!used())
        return false;
    return handled([&] {
        flush(false);
        if (table().readOnly())
            return;
        writeStaged(true);
        // Units written earlier without a commit become durable with it too, and so do records
        // written in place without the log.
        table().log().sync();
        table().makeInPlaceWritesDurable();
    });
}

// --- Notifications -------------------------------------------------------------------------------

void WorkArea::registerClient(const std::shared_ptr<NotificationClient>& client) {
    for (auto& weak : clients_)
        if (weak.lock() == client)
            return;
    std::erase_if(clients_, [](const auto& weak) { return weak.expired(); });
    clients_.push_back(client);
}

void WorkArea::deregisterClient(const std::shared_ptr<NotificationClient>& client) {
    std::erase_if(clients_, [&](const auto& weak) { return weak.expired() || weak.lock() == client; });
}

void WorkArea::suspendNotifications() {
    ++suspended_;
}

void WorkArea::resumeNotifications() {
    if (suspended_ > 0)
        --suspended_;
}

}  // namespace host::db
