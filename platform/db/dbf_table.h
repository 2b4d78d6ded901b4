#pragma once
// One DBF table file: its header and field list, records by number, appends under the header lock,
// and the byte-range locks of the sharing convention. A work area holds one DbfTable on its own
// file description, so its locks are its own (two work areas on one table conflict like two
// processes).
//
// Not thread-safe: the engine runs in the GUI thread. Every failure throws host::Error: I/O with the
// OS code, a damaged or foreign file with generic code 32 and what is wrong with it.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/error.h"
#include "platform/db/append_buffer.h"
#include "platform/db/db_file.h"
#include "platform/db/field_codec.h"
#include "platform/db/index_binding.h"
#include "platform/db/prefetch.h"
#include "platform/db/sole_opener_lease.h"
#include "platform/db/staged_records.h"
#include "platform/db/table_state.h"
#include "platform/db/unit_log.h"
#include "platform/sys/access_list.h"

namespace host::db {

// A field of a table to create.
struct FieldDefinition {
    std::string name;
    char type = 'C';
    uint32_t width = 0;
    uint32_t decimals = 0;
};

enum class Sharing { Shared, Exclusive };

class DbfTable {
public:
    // Writes a new, empty table (replacing a file of that name, unless keepExisting) and syncs it.
    // Throws for an invalid structure (generic code 1), a name taken while keepExisting (OS code
    // EEXIST) or an I/O failure; a half-written file is removed again.
    static void create(const std::string& path, const std::vector<FieldDefinition>& fields,
                       bool keepExisting = false);

    // Opens and checks the table. Shared: fails with code 71 while another holder has it
    // exclusively. Exclusive: fails with code 71 while anyone else has it open.
    static std::unique_ptr<DbfTable> open(const std::string& path, bool readOnly, Sharing sharing);

    const std::string& path() const { return file_.path(); }
    bool readOnly() const { return file_.readOnly(); }
    bool exclusive() const { return exclusive_; }
    // While the table's sole-opener lease is held, the count of its breaks so far; nothing while it is
    // not held. No other description of the table is open anywhere meanwhile, and a station opens
    // the table before it writes any of its indexes: until leaseHeldSince(mark) answers false, no
    // station wrote one.
    std::optional<uint32_t> leaseMark() const {
        uint32_t breaks = lease_.breaks();
        return lease_.held() ? std::optional<uint32_t>(breaks) : std::nullopt;
    }
    bool leaseHeldSince(uint32_t mark) const { return lease_.breaks() == mark && lease_.held(); }
    const std::vector<Field>& fields() const { return fields_; }
    // The code page of the table's text, from the mark in its header.
    const CodePage& codePage() const { return *codePage_; }
    uint32_t recordLength() const { return recordLength_; }

    // 1-based; 0 when no field has the name (any case, blanks around it ignored).
    int fieldPos(std::string_view name) const;

    // The record count as last read from the header, with the records a unit has appended so far.
    uint32_t recordCount() const {
        return firstAppended_ != 0 ? firstAppended_ + uint32_t(appended_.size() / recordLength_) - 1 : count_;
    }
    // Reads the count again from the file, to see other processes' appends. Served from the mapped
    // header: no system call. Inside a unit (which holds the header lock) the count is known.
    uint32_t refreshCount();

    // The record's bytes (deletion flag first), from the shared mapping of the file, which shows
    // other processes' writes as soon as they are made. Throws when the file is shorter than the
    // header says, or holds no record there (readFileRecord).
    void readRecord(uint32_t recno, std::string& bytes);
    // Asks the processor to fetch the record's bytes from the mapping ahead of a read that will
    // follow soon. Never reads, faults or fails.
    void prefetchRecord(uint32_t recno) const {
        if (!map_ || recno < 1 || recordOffset(recno) + recordLength_ > fileSize_)
            return;
        uintptr_t at = reinterpret_cast<uintptr_t>(map_) + recordOffset(recno);
        prefetchForRead(at);
        prefetchForRead(at + recordLength_ - 1);
    }
    // Asks the system to read the record's bytes from the disk in the background, for a read that
    // follows after other waits (a table's indexes opened from a cold disk). Never waits or fails.
    void adviseRecord(uint32_t recno) const;
    // Whether the last indexes added were found in memory before they were read: a hint for the next
    // index added alone (work_area_orders.cpp), never trusted for what is read.
    bool indexesInMemory() const { return indexesInMemory_; }
    void noteIndexesInMemory(bool inMemory) { indexesInMemory_ = inMemory; }
    const std::string& blankRecord() const { return blank_; }

    // --- Change units (docs/database-files.md, "Change units") ---------------------------------------
    // A change of records waits here until the next unit writes it; readRecord serves it meanwhile.
    // The caller holds the record's lock, the file lock or the table exclusively.
    void stageRecord(uint32_t recno, const std::string& bytes);
    const StagedRecords& staged() const { return staged_; }
    // Forgets the staged changes, after a write of them failed.
    void dropStaged() { clearStaged(); }
    // The record as the file holds it, staged changes left out.
    // readRecord and readFileRecord throw the damage error (32) for bytes whose first is no deletion
    // flag (' ' or '*'), and every later write of this station to the table is refused with it until
    // the table is opened again.
    void readFileRecord(uint32_t recno, std::string& bytes);

    // Takes the header lock (a bounded wait), completes a unit its writer left unfinished and reads
    // the header afresh. Then: appendInUnit, logUnit (before the indexes log theirs), writeUnit,
    // finishUnit, endUnit in this order; abortUnit instead after a failure.
    void beginUnit();
    // Appends a record to the unit; answers its number.
    uint32_t appendInUnit(const std::string& bytes);
    // Starts the unit's record in the log with every byte the table's part of the unit writes (the
    // records and the header that ends the unit), and keeps what those bytes held. durable: the log
    // is to be synced after the unit's record; answers whether it must be.
    bool logUnit(UnitLog& log, bool durable);
    // Whether the unit logUnit made durable is so only for a field across a sector of the disk: no
    // commit, no key, no append. Nobody is told of it, so records written in place before it need
    // not reach the disk with it (a commit after it flushes them).
    bool durableForFieldsAcrossSectors() const { return durableForFields_; }
    // A staged change of one record that changes no key may go to the file in place, without the log
    // and the header lock (docs/database-files.md, "A record written in place"): no unit is open
    // here, none is in progress or abandoned anywhere (the incomplete mark), and the header's date is
    // today's.
    bool canWriteInPlace(uint32_t recno);
    // Writes the bytes of the staged record that differ from `old` (the record as the file holds it)
    // in place, in one write, and drops the record from the staged changes. False, writing nothing,
    // when those bytes do not lie within one page of memory, when a field they change crosses a
    // sector of the disk, or when no lock of dbf::kInPlaceLock's is free.
    bool writeInPlace(uint32_t recno, std::string_view old);
    // After a commit or another durable unit: records written in place since the last flush reach
    // the disk, this station's own, and another station's where this station's units since its last
    // flush may have changed their bytes again (it holds a lock of dbf::kInPlaceLock's while it has
    // any). A crash that kept such a record's sector from before the write in place would leave bytes
    // a told unit changed holding a value that no moment of the log explains, which the next replay
    // takes for another program's write.
    void makeInPlaceWritesDurable();
    // Before a close tells the records written in place since the last commit done: a copy renamed
    // over the table since has them in the file nobody opens any more, the read error (ESTALE),
    // latched. One call, and only after such a write.
    void requireInPlaceWritesNamed();
    // Sets the incomplete mark, with the unit's tag and the position of its record, and writes the
    // staged and appended records. keysChange: the unit writes index pages too.
    void writeUnit(bool keysChange);
    // Writes the header: date, record count, the incomplete mark cleared. The unit is whole. Before
    // and after that write, checks that the file is still the one the unit wrote: another program
    // that copied a backup over it or cut it short meanwhile is refused (read error 23), and so is
    // every later write of this table until it is opened again.
    void finishUnit();
    // After a failure between logUnit and the end of finishUnit: writes back what the unit
    // overwrote (UnitLog::rollBack). When the failure was another program's write found by
    // finishUnit, the table holds that program's bytes: only the header bytes this unit wrote and
    // the file still holds are written back, no record.
    void rollBackUnit();
    // Inside a unit, after finishUnit: a checkpoint when the log has grown past its limit. One that a
    // lock held past the wait keeps from its end is left to the next unit or the close.
    void checkpointIfDue();
    void endUnit();
    // Drops what the unit would have written (the staged records included), reads the header again
    // and releases the header lock.
    void abortUnit();
    bool inUnit() const { return headerLocked_; }
    UnitLog& log() { return log_; }
    // Flushes the table's files and empties its log (under the header lock, a bounded wait): before
    // an index file is replaced, so that no unit in the log is written into the new file.
    void checkpoint();
    // At close, under the header lock (a bounded wait), for a station that may write: the last of them
    // to close the table flushes the files, removes the log and records the state of the table and its
    // indexes (indexes: the index files this station has open; table_state.h); any other flushes the
    // log records it has not synced yet. Then this station's session lock goes, before the header
    // lock: of two closing at once, the second finds itself the last. Where the header lock stays
    // taken past the wait, the log and the record are left for a later close (the next open then
    // compares). Held past the wait by readers alone, it is taken for reading and the close goes on
    // under it, but records nothing.
    void closeLog(const std::vector<const DbFile*>& indexes);

    // A reader's check before it moves: when the incomplete mark is set and no writer holds the
    // header lock, a writer died in the middle of a unit, which is rolled back now. One load from the
    // mapped header when nothing is wrong.
    void recoverAbandoned();
    // The same at the start of a move, with the record count and the table's mark read in the same
    // look at the header: kept for the move's count (countInMove, unless a count is read again first)
    // and for its reads of an index without a lock (tableMarkInMove), until forgetMoveLook ends it
    // with the move, or this station takes the header lock to write or to complete a unit.
    void recoverAbandonedForMove();
    // The count the move's look read, once; else the count read again from the file (refreshCount).
    uint32_t countInMove();
    // The mark the move's look read; else the mark as the file holds it now (tableMark).
    TableMark tableMarkInMove() const { return markLooked_ ? *markLooked_ : tableMark(); }
    void forgetMoveLook() {
        countLooked_.reset();
        markLooked_.reset();
    }
    // Whether a unit is unfinished: the incomplete mark set while this table holds no header lock. Its
    // writer may be writing it in place, may have died, or another station may be completing it: a
    // free header lock alone does not tell, since the one who completes it holds the lock.
    bool unitUnfinished();
    // An index reader's wait for an unfinished unit: waits for the header lock (a bounded wait), then
    // completes the unit when its writer died.
    void completeUnfinishedUnit();
    // Whether the incomplete mark is set: a unit is being written or rolled back, or its writer died.
    bool incompleteMark();
    // The record count and the incomplete mark as the file holds them now (inside a unit, the count
    // the unit knows). Changes nothing, so that threads checking several indexes may ask at once.
    struct HeadState {
        uint32_t count = 0;
        bool incomplete = false;
    };
    HeadState headState() const;
    // The identity, the last unit's tag and the incomplete mark as the file holds them now, which an
    // index holding the table's last state carries (index_binding.h). Changes nothing.
    TableMark tableMark() const;
    // Whether the last unit the header names was durable and is complete: a crash of the machine
    // cannot take the table back behind it. As the header stood before this unit's logUnit.
    bool lastUnitDurable() const {
        TableUnits u = units();
        return u.sinceDurable == 0 && !u.incomplete;
    }

    // Locks of this table's file description; all answer at once, no waiting. With the table open
    // exclusively they succeed without touching the file (the whole range is held already).
    bool tryLockRecord(uint32_t recno);
    void unlockRecord(uint32_t recno);
    bool tryLockFile();
    void unlockFile();
    // The next release of the header lock (the end of the unit about to begin) releases the record's
    // lock with it, in one call; the caller holds no other lock of a record before it. Answers, and
    // forgets, whether a release did so.
    void releaseRecordWithHeader(uint32_t recno) { releaseWithHeader_ = recno; }
    bool recordReleasedWithHeader() {
        releaseWithHeader_ = 0;
        return std::exchange(recordReleased_, false);
    }
    // Waits, at most lockWaitLimit(), until no other holder has the record's lock, and takes it.
    void waitForRecordLock(uint32_t recno);
    // Whether another work area of this process holds the table's file lock: waiting for it would
    // only end at the limit, as this thread is the one that would let go.
    bool fileLockedInProcess() const;

    DbFile& file() { return file_; }

    // --- The record of the table's files (table_state.h) ---------------------------------------------
    // Empty for a table opened read-only: a reader takes no part in it.
    TableState& state() { return state_; }
    // Marks every index of the table to be compared (TableState::markEveryIndexToCompare): another
    // program's write was found while this station works.
    void foreignWriteFound() { state_.markEveryIndexToCompare(); }
    // Whether another program wrote the table since the stations' own last write (TableState).
    bool writtenByOthers() { return state_.writtenByOthers(); }

    // Whether the index open in `index` is one noted to be built again (StaleIndexes): asked of the
    // note beside the table for an index in another folder (outside), and for one beside it only when
    // a note lay there at the open or after this station wrote the log's units again.
    bool indexToBuildAgain(const DbFile& index, bool outside) const;
    // After an index was built again at indexPath: forgets its note, under the header lock.
    void indexBuiltAgain(const std::string& indexPath, bool outside);
    // Notes the index at indexPath to be built again (found with keys out of this station's order),
    // under the header lock (taken for it, a bounded wait, unless a unit holds it).
    void noteIndexToBuildAgain(const std::string& indexPath);

    ~DbfTable();
    DbfTable(const DbfTable&) = delete;
    DbfTable& operator=(const DbfTable&) = delete;

private:
    DbfTable(DbFile file, bool exclusive)
        : file_(std::move(file)), exclusive_(exclusive), log_(file_) {}
    // Runs step under the header lock (taken for it, a bounded wait, unless this station holds it).
    void underHeaderLock(const std::function<void()>& step);
    void readHeader();
    // The phases of readHeader: the fixed block at the start (version, code page, lengths, count;
    // answers whether memo fields hold binary block numbers), then the field descriptors.
    bool readHeaderBlock(const char* head, uint64_t size);
    // From header, the file's first bytes as read with the count; read again whole where they do
    // not hold every descriptor.
    void readFieldDescriptors(bool binaryMemos, std::string& header);
    // How much of the file the header's first read takes: the descriptors of 62 fields.
    static constexpr size_t kHeaderRead = 2048;
    // The error of a file another program cut short under the engine.
    [[noreturn]] void shrunk() const;
    // The error of a table another program replaced under the engine (a backup restored over it).
    [[noreturn]] void replaced(const std::string& how) const;
    // Under the header lock, with the header read afresh: throws replaced() when the path names
    // another file than this description's now, or the header's count or unit tag went back from
    // what this station saw last; else remembers them.
    void requireCurrentTable();
    // Throws replaced() when the header's count or tag went back from what this station saw last.
    void requireNoOlderCopy(uint32_t count, uint32_t tag) const;
    // Throws the error of a change another program made, once found (during one of this table's
    // units, or a rename or cut found before a write): nothing is written to the table after that.
    void requireNoForeignChange() const;
    // Remembers that another file now has the table's name, or that the file was cut short, and
    // throws its error: every later write of this station is refused until it opens the table again.
    [[noreturn]] void renameFound();
    [[noreturn]] void cutFound();
    // finishUnit's checks, before the header's write (the header as this unit left it, the record
    // before the unit's first still there) and after it (the header written, every counted record
    // within the file).
    void requireUnitFileBeforeHeader();
    void requireUnitFileAfterHeader();
    // writeUnit's check before its first write into the table: the header as the unit read it.
    void requireHeaderAsRead();
    // Remembers that another program changed the file during a unit (cut: cut it short) and throws
    // its error.
    [[noreturn]] void foreignChangeFound(bool cut);
    // Reads n bytes at offset (the mapping, when there is one); false when the file no longer holds
    // them.
    bool readWithin(uint64_t offset, char* to, size_t n) const;
    // Throws the unlocked-write error for a record whose lock this station lost (SoleOpenerLease).
    void requireLockKept(uint32_t recno);
    // Remembers the count and tag of a header that ends a unit (the incomplete mark clear).
    void noteHead();
    // Throws cutFound() when the file no longer holds every record of count, or the last of them
    // has lost its deletion flag (zero bytes where the file was cut and then written past the
    // cut); keeps its size.
    void requireCountedRecords(uint32_t count);
    // Throws cutFound() when the last counted record's deletion flag is a zero byte, which no record
    // holds: the file was cut below it and written past the cut. One read of the mapping.
    void requireLastRecordFlag(uint32_t count);
    // Before record recno is written in place: throws shrunk() when the file was cut short where the
    // record or the page of the last of count records lies.
    void requireRecordInFile(uint32_t recno, uint32_t count);
    // The header's first bytes from the file, into head_ and count_.
    void readHead();
    // Under the header lock: completes a unit whose writer is gone from the log. With pastLast also
    // where no mark is set: a unit lies past the last one the header names (unitLoggedPast).
    void recoverLocked(bool pastLast = false);
    // Of a station that opened the table only to read it: the header lock for writing, through a
    // description of its own (completionLock_); false where it is held, or the table may not be
    // written.
    bool takeCompletionLock();
    // Of such a station that readers' locks keep from that (a tool's read lock on the whole file):
    // the log's completion byte, through a description for writing of its own of the log, which
    // orders two of them as the header lock would. False where another holds it and the unit is not
    // to be completed now: not waited for, or completed once the wait ended. True where taken, or
    // where nothing can order them (readers' locks over the log's byte too, a log it may not write).
    bool takeLogCompletionLock(bool waitForLock);
    // Completes a unit whose incomplete mark is set, under the header lock: waited for, or taken
    // only when free.
    void completeUnit(bool waitForLock);
    // At open, when nobody else has the table open: a crash of the machine may have lost writes of
    // units since the last checkpoint, which the log holds; they are written again.
    void replayLog();
    // At open, for a description that may write, under the header lock (a bounded wait): whether
    // another station that may write has the table open, then the session lock (dbf::kSessionLocks)
    // the log's registry names this station by, then its part in the record of the table's files
    // (logLeft: a log lay beside the table at the open). Answers whether it got the header lock
    // (false: the wait reached the limit, and the join went on without it).
    bool joinWriters(bool logLeft, std::optional<files::AccessList>* tableAccess);
    // The header lock for a step of the open after the join (the replay, a unit left unfinished).
    void lockHeaderInOpen();
    // closeLog's header lock where it stayed taken past the wait: taken for reading, at once, where
    // nobody holds it for writing (readers alone). Answers whether it was.
    bool lockHeaderForReading();
    // The end of closeLog: the session lock, the replay byte where it took it, and the header lock
    // where the close took it itself.
    void releaseCloseLocks(bool headerWasLocked, bool replayLocked);
    // At the last close: whether the log the last close kept is as it was at the open, nobody having
    // written a unit since (keptLogTag_), so that nothing is to be done to it.
    bool keptLogUntouched();
    void takeSessionLock();
    // Whether another description holds a session lock: another station that may write has the table
    // open. Only a write lock counts: a reader (who needs no write access for a read lock) decides
    // nothing here.
    bool othersWrite() const;
    // Lets the session lock go: this station no longer counts as one that may write.
    void releaseSessionLock();
    // At open, once the log's units are back: the records the header counts lie within the file,
    // and none of them is zeros where another program cut the file short and a write went past it.
    void checkLength();
    // The damage error of a record whose first byte is no deletion flag (' ' or '*').
    [[noreturn]] void notARecord(uint32_t recno, char flag);
    // Throws for a record read whose first byte is no deletion flag: the read error of a cut when
    // the file ends before the record's end, else the damage error, latched (noRecordFound_).
    [[noreturn]] void noRecordRead(uint32_t recno, char flag);
    // The record's bytes as the file holds them, whatever they are.
    void copyFileRecord(uint32_t recno, std::string& bytes);
    // What the header read last says of the units.
    TableUnits units() const;
    // Gives the table the identity its log will carry, on disk before the log's first record.
    void giveLogIdentity();
    // Forgets this description's file lock in the process's list of held file locks.
    void releaseFileLockEntry();
    // Whether a process that dies among the unit's writes in place could leave part of it.
    bool needsMark(bool keysChange) const;
    // Whether the record at `at` (the file's bytes `old`, the new ones `now`) changes a field that
    // crosses a sector of the disk (and, where counts is given, that counts(begin, end) of the
    // field's bytes in the table): a crash of the machine may keep its two parts from two moments, a
    // value nobody wrote, which only a durable record of a change of it in the log puts right.
    bool changesFieldAcrossSector(uint64_t at, const char* now, const char* old,
                                  const std::function<bool(uint64_t, uint64_t)>& counts = {}) const;
    // Whether the bytes at [offset, offset + length) lie in two sectors of the disk or more (of
    // sector_ bytes): a crash of the machine may keep each from its own moment.
    bool crossesSector(uint64_t offset, uint64_t length) const;
    // The system's page size, a power of two.
    static uint64_t pageSize();
    // Whether the bytes at [offset, offset + length) lie within one page of memory: a process
    // killed while writing them leaves them old or new, never part of each.
    static bool withinOnePage(uint64_t offset, uint64_t length);
    // The header's date bytes for today.
    void today(char* date);
    // Writes the changed bytes [first, end) of the record at `at` (new bytes `now`, the file's `old`)
    // with one store into the mapping; false, writing nothing, when that cannot be done.
    bool storeInPlace(uint64_t at, size_t first, size_t end, const char* now, std::string_view old);
    // Whether the page of offset has had enough writes in place since the table's last flush that a
    // store's write fault costs less than write calls; counts this write.
    // Takes a lock of dbf::kInPlaceLock's no other holder has; false where none is free.
    bool takeInPlaceLock();
    bool writtenOftenSinceFlush(uint64_t offset);
    // Empties the log (under the header lock) and clears the header's position of the last unit;
    // writeAgain: first writes the log's units again, unless this process wrote them all; closing:
    // the last close, which keeps the log closed for the next session.
    void checkpointLog(bool writeAgain = true, bool closing = false);
    uint32_t unitTag() const;
    void lockHeader();
    void unlockHeader();
    void clearMark();
    void clearStaged();
    void writeStagedRecords();
    // Maps the file (read-only, shared) with room to grow; records past the mapped length map again.
    void map(uint64_t size);
    void unmap();
    // Copies from the mapping, or with a read call while the table is new (kReadsBeforeMapping);
    // throws when the file shrank under it.
    void readMapped(uint64_t offset, char* to, size_t n) const;
    // The header's first n bytes (n at most kHeadStart) as the file holds them now: from the
    // last read while the lease is held and this station holds no header lock (headUnderLease_).
    void readHeadStart(char* to, size_t n) const;
    // Makes sure [0, end) lies within the file and the mapping; false when the file is shorter.
    bool covered(uint64_t end);
    uint64_t recordOffset(uint32_t recno) const {
        return headerLength_ + uint64_t(recno - 1) * recordLength_;
    }

    DbFile file_;
    uint64_t sessionLock_ = 0;  // the byte of dbf::kSessionLocks this station holds; 0: none
    SoleOpenerLease lease_;  // before the description's close: destroyed first
    bool exclusive_ = false;
    bool fileLocked_ = false;                // this table's description holds the file lock
    bool writtenInPlace_ = false;            // records written in place since the last flush
    uint64_t inPlaceLock_ = 0;               // the byte of dbf::kInPlaceLock's held meanwhile
    bool unitsSinceFlush_ = false;           // units written since the last flush
    std::vector<uint8_t> writesSinceFlush_;  // writes in place since the last flush, by page
    char today_[3] = {};                     // the date bytes for today, as last asked
    int64_t todayAsked_ = -1;                // the second they were asked in
    uint32_t releaseWithHeader_ = 0;
    bool recordReleased_ = false;
    bool headerLocked_ = false;
    // Of a station that opened the table only to read it, while it completes a unit: the description
    // for writing holding the header lock (takeCompletionLock).
    std::optional<DbFile> completionLock_;
    // ... and where a reader's lock keeps it from that, the log's description holding its completion
    // byte (takeLogCompletionLock).
    std::optional<DbFile> logCompletionLock_;
    // While opening: the join's wait for the header lock reached the limit.
    bool headerWaitSpent_ = false;
    // The table's tag at the open, where a log the last close kept lay beside it, nothing since.
    std::optional<uint32_t> keptLogTag_;
    // The count and unit tag last seen in a whole header (at the open, under the header lock, or
    // written): neither ever goes back, unless the file is replaced by an older copy.
    bool headKnown_ = false;
    uint32_t knownCount_ = 0;
    uint32_t knownTag_ = 0;
    std::vector<Field> fields_;
    const CodePage* codePage_ = &CodePage::cp850();
    uint32_t headerLength_ = 0;
    uint32_t recordLength_ = 0;
    std::string blank_;  // a record of blanks, as appended
    uint32_t count_ = 0;
    // What the look at the header at the start of the move under way read (recoverAbandonedForMove).
    std::optional<uint32_t> countLooked_;
    std::optional<TableMark> markLooked_;
    // The header's first bytes as read while the lease was held and this station held no header
    // lock. Nobody else can write them before the lease ends, and this station writes them only under
    // the header lock, whose release forgets them: while both hold, a read would find the same bytes.
    static constexpr size_t kHeadStart = 28;  // the count, the mark, the tag and the log's identity
    mutable std::optional<std::array<char, kHeadStart>> headUnderLease_;
    char head_[32] = {};  // the header's first bytes as last read or written under the header lock
    // The record last read from the file while the lease was held, and how many writes the table's
    // description had begun then. Nobody else can write it before the lease ends, and every write of
    // this station goes through that description: while the lease is still held and the count has not
    // moved, a read would find the same bytes. 0: none kept.
    uint32_t keptRecno_ = 0;
    uint64_t keptAtWrites_ = 0;
    std::string keptRecord_;
    UnitLog log_;
    // The torn-write granule of the disk the table lies on (tornWriteGranule): a field across two of
    // them is a value a power cut may keep half old, half new. Asked at the first change that is not
    // synced: an open for one commit never needs it. 0 until then.
    mutable uint64_t sector_ = 0;
    // Destroyed before file_: the description's watch then hears nothing more.
    TableState state_;
    char final_[32] = {};  // the header that ends the unit in progress
    // The unit in progress: the header before it, which of its header bytes it has written, and the
    // deletion flag and last byte of the record before its first written one (0: none), to tell a
    // cut below it.
    char unitBefore_[32] = {};
    bool markWritten_ = false;
    bool headerWritten_ = false;
    uint32_t guardRecord_ = 0;
    char guardFlag_ = 0;
    char guardLast_ = 0;  // the guard record's last byte, before the unit's writes
    bool staleNoted_ =
        false;  // a note of indexes to build again lay beside the table (see indexToBuildAgain)
    bool indexesInMemory_ = false;  // see indexesInMemory
    // What another program did during a unit of this table, or before a write found it (empty:
    // nothing found).
    std::string foreignChange_;
    bool foreignCut_ = false;
    // The error of bytes read where a record belongs that are no record's (readFileRecord), unless
    // another program's change was found before: the first refusal holds.
    std::optional<Error> noRecordFound_;
    StagedRecords staged_;
    uint32_t firstAppended_ = 0;  // the first record appended by the unit; 0 when none
    bool durableForFields_ = false;  // see durableForFieldsAcrossSectors
    AppendBuffer appended_;       // the records appended by the unit, one after the other
    size_t appendedLogged_ = 0;   // how much of them the log holds; the rest went to the file directly

    const char* map_ = nullptr;  // null when the file could not be mapped: reads use read calls
    char* writable_ = nullptr;   // the same mapping, when the table is opened for writing
    uint64_t mapLength_ = 0;
    mutable int unmappedReads_ = 0;  // reads made by read calls instead of the mapping (readMapped)
    uint64_t fileSize_ = 0;          // the file size last seen; every byte below it is mapped
    // fileSize_ is the file's as this station's last unit left it, nothing of this station having
    // written the table since but records within it: while the lease is held, the next unit need not
    // ask it.
    bool sizeKnownUnderLease_ = false;
};

}  // namespace host::db
