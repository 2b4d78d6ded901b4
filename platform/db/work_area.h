#pragma once
// A work area of the database engine: one open table with its order list, its record pointer, the
// record buffer, its locks and its notification clients. Areas are numbered from 1 and made by the
// engine (database.h); an area with no table open answers neutral values (recno 0, eof and bof
// true, no fields) and refuses every change.
//
// Threads: the engine runs in the GUI thread; a work area is not thread-safe.
//
// Failures: each call that can fail offers its host::Error to the error handler (db_error.h) and
// answers its failure value when the handler lets the engine's default handling apply. The area
// stays consistent on every path: a failed move leaves the pointer where it was or at the end
// position, a failed write leaves the record as the file holds it.
//
// Record buffer: field writes change the area's copy of the current record. When the area leaves the
// record (any move, skip(0) included) a change of index keys is written at once with the record;
// any other change of the record waits, served to this area from memory, until the record's lock is
// released, a commit, the close, an append or the next change of keys. Every write is a change unit
// (docs/database-files.md): whole or not at all, whichever process dies.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/value.h"
#include "platform/db/db_error.h"
#include "platform/db/dbf_table.h"
#include "platform/db/file_facts.h"
#include "platform/db/order.h"
#include "platform/db/record_set.h"

namespace host::db {

// The database notification event and its codes.
inline constexpr int kNotifyEvent = 1049600;
enum NotifyCode : int {
    kNotifySkip = 9,     // skip(n), skip(0) included
    kNotifyMove = 10,    // goTop, goBottom, goTo, seek, adding an order
    kNotifyAppend = 11,  // appendBlank, and the first move after a record was deleted
};

// A notification client of a work area (a record dialog, a browse).
class NotificationClient {
public:
    virtual ~NotificationClient() = default;
    // Called synchronously, in the moving thread, at the end of the move, with kNotifyEvent and a
    // code. The client may use the engine (read the record, skip(0)); notifications it causes
    // reach the clients too.
    virtual void notify(int event, int code) = 0;
};

class WorkArea {
public:
    explicit WorkArea(int number) : number_(number) {}
    WorkArea(const WorkArea&) = delete;
    WorkArea& operator=(const WorkArea&) = delete;
    ~WorkArea();

    int number() const { return number_; }
    // True while a table is open here.
    bool used() const { return table_ != nullptr; }
    // "" for a free area.
    const std::string& alias() const { return alias_; }
    // The table's file, as resolved; "" for a free area.
    std::string fileName() const;
    bool readOnly() const;
    bool shared() const;

    // Takes over an opened table (the engine's open); the pointer goes to the first record.
    void attach(std::unique_ptr<DbfTable> table, std::string alias);
    // Writes the buffer, commits, drops locks, orders and clients. Answers false when the final write
    // failed, or when records it wrote in place since the last commit went into a table another file
    // was renamed over since (the read error, ESTALE); the area is closed all the same.
    bool close();

    // --- Fields -------------------------------------------------------------------------------
    // The field count, a field's name by position and its position by name (0 for an unknown
    // name), its type, width and decimals.
    int fieldCount() const;
    std::string fieldName(int pos) const;
    int fieldPos(std::string_view name) const;
    // 'C', 'N', 'D', 'L' or 'M'; 0 for an unknown position.
    char fieldType(int pos) const;
    // The type code of field information: 4 numeric, 8 logical, 16 date, 1 otherwise; 0 unknown.
    int fieldTypeCode(int pos) const;
    int fieldWidth(int pos) const;
    int fieldDecimals(int pos) const;

    // The value of field pos in the current record (at the end position every field's empty
    // value: blanks of the width, 0, the empty date, false); nothing for an unknown position.
    Value fieldGet(int pos) const;
    Value fieldGet(std::string_view name) const { return fieldGet(fieldPos(name)); }
    // Writes field pos; false for an unknown position or at the end position (nothing written).
    // A value of the wrong type or a number too wide for the field is an error (codes 33, 34), as
    // is a write on a shared table without this area's lock of the record or the file (38) and a
    // write to a table opened read-only (39).
    bool fieldPut(int pos, const Value& value);
    bool fieldPut(std::string_view name, const Value& value) { return fieldPut(fieldPos(name), value); }
    // Whether field pos can store every character of the text (code page 850): false when the
    // table's code page lacks one, which a write of it refuses (code 33); true for an unknown
    // position and a field of any other type, where no character is refused.
    bool fieldHolds(int pos, std::string_view text) const;
    bool fieldHolds(std::string_view name, std::string_view text) const {
        return fieldHolds(fieldPos(name), text);
    }
    // Drops the changes of the current record that this area holds and has not written yet: its
    // buffer is the record as last read or written again (a save refused after some fields).
    void discardChanges();
    // Drops everything a batch gathered since it began (the area holds the file lock, or the table
    // is open exclusively): appended records, record changes and key changes, none of them written.
    // The pointer stays on its record, read as the file holds it, or goes to the end position from
    // a record the batch appended. Outside a batch it is discardChanges: what a unit wrote is
    // written.
    void discardBatch();
    // Every field's value of the current record, in field order (the read buffer of a record form).
    std::vector<Value> values() const;

    // --- Record pointer -------------------------------------------------------------------------
    // The current record; record count + 1 at the end position; 0 for a free area.
    uint32_t recno() const { return recno_; }
    // The record count from the header (read again, to see other stations' appends).
    uint32_t lastRec();
    bool eof() const { return eof_; }
    bool bof() const { return bof_; }
    // The last seek found its key.
    bool found() const { return found_; }
    // The current record carries the deletion mark.
    bool isDeleted() const;

    // Any record number outside 1..lastRec() goes to the end position. Notifies kNotifyMove.
    bool goTo(uint32_t recno);
    // The first/last record of the controlling order that passes the deleted
    // filter; the end position (eof and bof) when there is none. Notify kNotifyMove.
    bool goTop();
    bool goBottom();
    // Moves n records in the controlling order, passing over deleted records while the deleted
    // filter is on. Past the last: the end position, eof. Before the first: on the first record,
    // bof. skip(-1) from the end position reaches the last record. skip(0) reads the current record
    // again from the file. Notifies kNotifySkip.
    bool skip(long n = 1);
    // The text-mode browse's skipper: moves at most n records, stopping at either end, and
    // answers the signed count moved.
    long skipper(long n);

    // --- Orders ---------------------------------------------------------------------------------
    // Adds an index file to the order list (order numbers 1, 2, ... as added). The
    // first one added becomes the controlling order; then the area goes to the first record of the
    // controlling order. A missing or damaged file, or a key expression the engine cannot evaluate,
    // is an error; the table stays open without that index. A unit its writer left unfinished is
    // rolled back first; an index that fails the quick check (NtxIndex::quickCheck) against the
    // table is reported as damaged (32).
    bool addIndex(const std::string& path);
    // Adds the indexes in the order given, as addIndex does one by one, and stops at the first that
    // fails (those before it stay in the order list). Their files are read together, so that a
    // table opened with many indexes waits for the disk about as long as for one.
    bool addIndexes(const std::vector<std::string>& paths);
    // Builds a new index file over every record
    // (deleted ones included) with keys from the block, evaluated on each record of this area, or
    // from the expression when no block is given; takes the table's file lock for the time of the
    // build (code 71 while another holder has locks) and adds the index to the order list as the
    // controlling order. The file gets the name as given plus ".ntx" when it has no extension.
    bool createIndex(const std::string& path, const std::string& tag, const std::string& expression,
                     const Block& key = {}, bool unique = false);
    // Removes what builds of the index (named as addIndex takes it) left beside it when they were
    // killed before their end (build_leftovers.h): only while this area holds the table's file lock,
    // which every build holds, or has the table open exclusively; else nothing. Answers how many
    // files went.
    int removeBuildLeftovers(const std::string& name);
    // Closes every index of the order list.
    void clearOrders();
    int orderCount() const { return int(orders_.size()); }
    // The controlling order; 0 none (record number order).
    int order() const { return order_; }
    // Sets the controlling order: 0 natural order, 1..count an index; any other value leaves the order as it
    // is and answers false. The record pointer stays on its record.
    bool setOrder(int order);
    // Also by tag name (any case) or by number; other values are ignored (answers false).
    bool setOrder(const Value& order);
    // The order of the controlling index's keys (its collation over the table's code page); nullptr
    // when there is no controlling order.
    const CollationTable* keyOrder() const;
    // The key expression text of the controlling order; "" when none.
    std::string orderKey() const;
    // The key expression text and tag name of order n; "" for an unknown order.
    std::string orderKey(int order) const;
    std::string orderTag(int order) const;
    std::string orderFile(int order) const;
    // The length of the controlling order's keys in bytes; 0 when none. A seek by a longer key
    // compares only this many bytes of it.
    int keyLength() const;
    // Seeks the key in the controlling order: a key shorter than the index key matches every key that begins
    // with it; a longer one compares its first key-length bytes; numbers and dates are encoded as the index
    // stores them. Found: on the first matching record that passes the deleted filter. Not found:
    // soft on the next greater key (or the end position), else the end position. A key of another
    // type than the order's finds nothing. Without a controlling order nothing is found. Notifies
    // kNotifyMove.
    bool seek(const Value& key, bool soft = false);
    // The position of the current record in the controlling order from 1 (the record
    // number without an order); 0 at the end position.
    uint32_t keyNo();
    // The keys of the controlling order (the record count without an order).
    uint32_t keyCount();
    // Relative position in per cent: Int(100 (k - 1) / (n - 1)) for key number k of n; 0 when
    // n <= 1; 100 at the end position.
    int relativePosition();
    // Structural check of each index and its agreement with the table: every record once, under
    // the key its record gives. Empty when all is sound, else the first fault found; "could not
    // check: " and the error's description when an error the handler declined stopped the check
    // (the header lock's wait timed out, a read failed).
    std::string checkOrders();
    // Which index files the orders read, as a window reads a record to edit it: the keys of a file
    // another station built again since (and this area took up) say nothing of what the number held
    // when the window read it. Asks nothing of the files.
    struct IndexFilesRead {
        size_t orders = 0;
        uint64_t takenUp = 0;  // files put in place of the ones opened, taken up since
        friend bool operator==(const IndexFilesRead&, const IndexFilesRead&) = default;
    };
    IndexFilesRead indexFilesRead() const;
    // After a save found record recno no longer as the window read it (read: its fields then, in
    // field order, under the index files readUnder): whether the record now at that number is still
    // the one read. Another station of this engine changes a record and its keys in one unit, and
    // each index still files the record at its number under the key it gives, and no longer the one
    // read under its own key where that differs; the answer is then true. Another program that
    // moved records without the indexes (a pack) or wrote one in place leaves that otherwise: each
    // index that does not fit the table (looked at whole once one was found not to) refuses every
    // later operation and is noted to be built again, and gen::kMovedUnderIndexes (naming the table,
    // count: those orders) is offered to the handler. So is it, with count 0, where an index was
    // built again since the read (its file at the name is another than readUnder's): the keys of a
    // build say nothing of what the number held then. Where every index gives the record at the
    // number the keys read, another program's write of the table has every index looked at whole
    // all the same, and where all fit and each files another record under those keys, count 0 too:
    // such a record may have been moved there. Every other error of the look (an index
    // refused already, a read that failed) is offered as it is. Each of those answers false, nothing
    // written. Looked at under the header lock, where no unit is half written. True for a free area
    // or one without orders, where nothing tells.
    bool recordFiled(uint32_t recno, const std::vector<Value>& read, const IndexFilesRead& readUnder);
    // The same check for every order, in order, one entry each (empty: it fits), under one header
    // lock; every entry "could not check: ..." when an error stopped it.
    std::vector<std::string> checkEachOrder();
    // Whether another program wrote the table since the stations' own last write, as the kernel keeps
    // it, or such a write was found earlier in the stations' session (TableState::writtenByOthers): its
    // indexes may then lack keys of records it wrote. False for a table opened read-only, where nothing
    // tells.
    bool writtenByOthers();
    // What the kernel records of the table's file, asked through this area's own open description
    // (file_facts.h), and how long after a change another may leave its change time as it was
    // (changeTimeGranule): what a reader keeps of the table is the table's as long as they are as
    // they were. Zeros for a free area or where they cannot be asked.
    FileFacts tableFacts() const;
    std::chrono::nanoseconds tableChangeTimeGranule() const;

    // --- Changes and locks ----------------------------------------------------------------------
    // Appends a blank record, which becomes current and locked by this
    // area; with releaseOthers the area's other record locks are released first. Notifies
    // kNotifyAppend. A failure sets appendFailed().
    bool appendBlank(bool releaseOthers = true);
    bool appendFailed() const { return appendFailed_; }
    // Set and clear the deletion mark of the current record (the lock rule of fieldPut applies),
    // changing nothing else: under the lock the area's copy is the record as the file holds it
    // (lockRecord). The next move after a delete notifies kNotifyAppend.
    bool deleteMark();
    bool recall();
    // Locks the record (default: the current one) at once, without waiting; keeps the
    // locks already held. True also when this area holds it already or holds the file lock. A new
    // lock of the current record reads it again unless the area holds a change of it.
    bool lockRecord(uint32_t recno = 0);
    // This area's record locks, ascending.
    std::vector<uint32_t> lockedRecords() const;
    bool isLocked(uint32_t recno) const;
    // Writes the record if it is the current one and changed, then releases it.
    void unlockRecord(uint32_t recno);
    // Writes the buffer and releases every record lock and the file lock.
    void unlockAll();
    // Releases the record locks and locks the whole table for this area.
    bool lockFile();
    bool fileLocked() const { return fileLocked_; }
    // Writes the buffer and flushes the table and its indexes to disk.
    bool commit();

    // --- Notifications --------------------------------------------------------------------------
    // The area keeps a weak reference to a client: a client that dies is
    // dropped. Registering a client twice has no further effect; deregistering an unknown one none.
    void registerClient(const std::shared_ptr<NotificationClient>& client);
    void deregisterClient(const std::shared_ptr<NotificationClient>& client);
    // Counted: notifications resume with the resume that matches the first suspend; a resume with
    // nothing suspended does nothing.
    void suspendNotifications();
    void resumeNotifications();
    bool notificationsSuspended() const { return suspended_ > 0; }

private:
    // Lets go of the table, its orders, locks and clients: the area is free.
    void release();
    DbfTable& table() const { return *table_; }
    Order* controlling() const { return order_ > 0 ? orders_[size_t(order_ - 1)].get() : nullptr; }
    void requireTable() const;
    void requireWritable(bool lockNeeded) const;

    // Loads record recno into the buffer (both copies) and clears eof and bof.
    void load(uint32_t recno);
    // A move reads a record into candidate_ to decide on it (answers whether it passes the deleted
    // filter); accepting makes the candidate the buffer, as load does, without reading it again.
    bool readCandidate(uint32_t recno);
    void acceptCandidate(uint32_t recno);
    // acceptCandidate for the record of an entry of the controlling order (entry_ itself, when a
    // walk moved it), which becomes the current record's entry.
    void acceptEntry(const IndexEntry& entry);
    // acceptCandidate, leaving entry_ to the caller.
    void acceptRecord(uint32_t recno);
    // The current record as this area sees it: with its unwritten changes.
    const std::string& buffer() const { return dirty_ ? record_ : disk_; }
    void toEndPosition(bool emptyScope);
    bool passes(const std::string& record) const;
    // Stages the buffer's changes with the table; a change of keys is written at once unless the
    // caller writes the staged changes next (a commit, which makes them one durable unit, or the
    // unlock of the record).
    void flush(bool keysAtOnce = true);
    // Writes the staged changes (or the open unit) as one unit, when there are any.
    void writeStaged(bool durable);
    // A change of one record that changes no key, outside a batch and a commit, written in place in
    // one write, without the log and the header lock. False, writing nothing, for any other change.
    bool writeRecordInPlace();
    // An exclusive, writable table: changes gather in one open unit up to the next commit or close.
    bool batching() const;
    // The unit in progress: opened (header lock, recovery) on demand; key changes applied to its
    // indexes (added: a new record, before unused); written whole by closeUnit; dropped by
    // abandonUnit after a failure.
    void openUnit();
    void changeKeys(uint32_t recno, const std::string& before, const std::string& after, bool added);
    // Files each key the unit took out of a unique index with the record that held its entry under
    // the first other record that gives it, as the unit leaves the records (a build files a key
    // so): else that record would be found by no seek, and the index would lack a key of its table.
    void fileKeysTakenOut();
    // Puts the keys of the record as last written into the indexes when they are still pending, for
    // a count or position that must include the current record.
    void placePendingKeys();
    void closeUnit(bool durable);
    void abandonUnit();
    // After a failed write: the current record as the file holds it, without changes.
    void rereadCurrent();
    // One change unit: the staged records and their key changes, and the record `append` when given
    // (`appended` hears its number before anything is written and may refuse it by throwing).
    // Durable: synced before it returns. Whole or not at all; answers the appended record's number.
    uint32_t writeUnit(bool durable, const std::string* append,
                       const std::function<void(uint32_t)>& appended);
    void notifyMove(int code);
    // Every move of the record pointer: none on an unused area; the record left is written and a
    // unit another station left unfinished rolled back before `move` runs under the error handler;
    // the clients hear of the move (code) whether it ran through or not. Answers whether it did.
    template <class Move>
    bool moveBy(int code, Move&& move) {
        if (!used())
            return false;
        bool ok = handled([&] {
            flush();
            table().recoverAbandonedForMove();
            struct Forget {
                DbfTable& table;
                ~Forget() { table.forgetMoveLook(); }
            } forget{table()};
            move();
        });
        notifyMove(code);
        return ok;
    }
    // The unit that appends a blank record on a shared table outside the file lock, with the new
    // record's lock; waits (bounded) for another station's file lock that holds the new record.
    uint32_t appendUnit(const std::string& blank);

    // Moves in the controlling order; each answers false when it ran off the end. toEdge goes to
    // the first record in scope from the top or from the bottom.
    bool toEdge(bool top);
    bool step(bool forward);
    // The current record's entry in the controlling order; valid up to the next move.
    IndexEntry& currentEntry();
    // Whether the entry's record is counted (count: the record count as last read); throws for a key of
    // record 0.
    bool inTable(const IndexEntry& entry, uint32_t count, const Order& order) const;

    // The first entry of the order from the key on whose record is counted and passes the deleted
    // filter, into sought_, with that record read into candidate_; false past the last entry.
    bool seekEntry(Order& order, const std::string& key);
    // Whether the record read for the entry (candidate_) gives the entry's key.
    bool candidateFits(const Order& order, const IndexEntry& entry);
    // Whether a walk (a step or a move to either end) takes the record read for the entry
    // (candidate_): that it passes the deleted filter. One that does not give the entry's key is
    // read again under the header lock; where another program wrote the table (writtenByOthers) and
    // the index does not file it under the key it gives there, the order is refused (ESTALE, as a
    // seek's landing is) and noted to be built again.
    bool walkLands(Order& order, const IndexEntry& entry);
    // Whether the index files record recno under key (among the entries of that key); with elsewhere,
    // whether it files another record than recno under it.
    static bool filedAt(NtxIndex& index, const std::string& key, uint32_t recno, bool elsewhere = false);
    // Runs look under the header lock, where no unit of another station is half written, unless this
    // station holds it already or has the table to itself.
    template <class Look>
    void underHeaderLock(Look&& look) {
        if (table().inUnit() || table().exclusive()) {
            look();
            return;
        }
        table().beginUnit();
        try {
            look();
        } catch (...) {
            table().endUnit();
            throw;
        }
        table().endUnit();
    }

    // Adds an opened index to the order list; its damage is noted to be built again once it was
    // given the hook for it (noteWhenToBuildAgain).
    void adopt(std::unique_ptr<Order> order);
    // Every record once in the order, under the key its record gives; empty when so.
    std::string verify(Order& order);

    int number_;
    std::string alias_;
    std::unique_ptr<DbfTable> table_;
    std::vector<std::unique_ptr<Order>> orders_;
    int order_ = 0;

    uint32_t recno_ = 0;
    bool eof_ = true;
    bool bof_ = true;
    bool found_ = false;
    bool deletedSinceMove_ = false;
    // disk_: the current record as last read from or written to the file. record_: while dirty_ or
    // keysPending_, the record as this area sees it, with unwritten changes; otherwise out of date,
    // as a record moved to is not copied for changes that may never come (buffer()).
    std::string record_;
    std::string disk_;
    std::string candidate_;   // the record a move is looking at (readCandidate)
    std::string keyBuffer_;   // a changed record's new key (changeKeys)
    std::string fileRecord_;  // what the file holds of a record written in place (writeRecordInPlace)
    bool dirty_ = false;
    // The current record was appended by the open unit and its keys are not in the indexes yet:
    // they go in with its fields, at the next flush (or placePendingKeys).
    bool keysPending_ = false;
    bool unitOpen_ = false;
    std::vector<Order*> unitOrders_;   // the indexes the open unit changes
    // Keys the open unit took out of a unique index with their entry's record (fileKeysTakenOut).
    std::vector<std::pair<Order*, std::string>> keysTakenOut_;
    std::optional<IndexEntry> entry_;  // the current record's entry in the controlling order, if known
    IndexEntry sought_;                // the entry a seek found (seekEntry), whose key keeps its memory
    std::string seekKey_;              // the key a seek looks for, likewise

    RecordSet locks_;
    bool fileLocked_ = false;
    bool appendFailed_ = false;

    std::vector<std::weak_ptr<NotificationClient>> clients_;
    int suspended_ = 0;
};

}  // namespace host::db
