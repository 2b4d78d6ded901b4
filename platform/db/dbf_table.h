#pragma once
// One DBF table file: its header and field list, records by number, appends under the header lock,
// and the byte-range locks of the sharing convention. A work area holds one DbfTable on its own
// file description, so its locks are its own (two work areas on one table conflict like two
// processes).
//
// Not thread-safe: the engine runs in the GUI thread. Every failure throws host::Error: I/O with the
// OS code, a damaged or foreign file with generic code 32 and what is wrong with it.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/db/db_file.h"
#include "platform/db/field_codec.h"

namespace host::db {

// A field of a table to create.
struct FieldSpec {
    std::string name;
    char type = 'C';
    uint32_t width = 0;
    uint32_t decimals = 0;
};

enum class Sharing { Shared, Exclusive };

class DbfTable {
public:
    // Writes a new, empty table (replacing a file of that name) and syncs it. Throws for an invalid
    // structure (generic code 1) or an I/O failure; a half-written file is removed again.
    static void create(const std::string& path, const std::vector<FieldSpec>& fields);

    // Opens and checks the table. Shared: fails with code 71 while another holder has it
    // exclusively. Exclusive: fails with code 71 while anyone else has it open.
    static std::unique_ptr<DbfTable> open(const std::string& path, bool readOnly, Sharing sharing);

    const std::string& path() const { return file_.path(); }
    bool readOnly() const { return file_.readOnly(); }
    bool exclusive() const { return exclusive_; }
    const std::vector<Field>& fields() const { return fields_; }
    uint32_t recordLength() const { return recordLength_; }

    // 1-based; 0 when no field has the name (any case, blanks around it ignored).
    int fieldPos(std::string_view name) const;

    // The record count as last read from the header.
    uint32_t recordCount() const { return count_; }
    // Reads the count again from the file, to see other processes' appends. Served from the mapped
    // header: no system call.
    uint32_t refreshCount();

    // The record's bytes (deletion flag first), from the shared mapping of the file, which shows
    // other processes' writes as soon as they are made. Throws when the file is shorter than the
    // header says.
    void readRecord(uint32_t recno, std::string& bytes);
    void writeRecord(uint32_t recno, const std::string& bytes);
    std::string blankRecord() const { return std::string(recordLength_, ' '); }

    // Appending, in the order the file format asks for, under the header lock:
    //   beginAppend (takes the header lock, answers the new record number),
    //   writeAppended (the record and the end-of-file byte),
    //   commitAppend (the new count in the header, which also clears a pending-update mark; with
    //     deferKeys the append mark names the new record, whose keys are filed later),
    //   endAppend (releases the header lock; also when the append failed midway).
    // A record is counted only once it is written; an append that fails before commitAppend leaves
    // the count as it was.
    uint32_t beginAppend();
    void writeAppended(uint32_t recno, const std::string& bytes);
    void commitAppend(uint32_t recno, bool deferKeys = false);
    void endAppend();

    // The header lock alone, for a record change that updates index keys.
    void lockHeader();
    void unlockHeader();

    // The pending-update mark: set (under the header lock) before a record and its index keys are
    // changed, cleared after. A mark left by a writer that died in between tells which record the
    // indexes may disagree on. The next completed write by anyone clears it, so an index that no
    // process opened between the crash and that write misses the repair; writers keep every index
    // of a table open, and an index left out of a write is out of date for that write anyway.
    void markPending(uint32_t recno);
    void clearPending();
    // The record of a mark left by a writer that is gone; nothing when there is none or its writer
    // still works on it.
    std::optional<uint32_t> abandonedPending();

    // The append mark (see commitAppend): the record named, 0 for none. Read and written under the
    // header lock. Whether its writer still lives shows in the record's lock (recordLockFree).
    uint32_t appendMark();
    void setAppendMark(uint32_t recno);
    // The keys of the marked record are filed. On a shared table the mark goes at once; on an
    // exclusive one with the next header write or sync, as nobody else reads it meanwhile (a mark
    // left by a crash then costs the next opener a check that finds the keys in place).
    void clearAppendMark(uint32_t recno);
    // Whether another holder has the record's lock, tested without keeping it. Only meaningful for a
    // record this table object does not hold itself.
    bool recordLockFree(uint32_t recno);

    // Locks of this table's file description; all answer at once, no waiting. With the table open
    // exclusively they succeed without touching the file (the whole range is held already).
    bool tryLockRecord(uint32_t recno);
    void unlockRecord(uint32_t recno);
    bool tryLockFile();
    void unlockFile();

    // Flushes the file to disk.
    void sync();

    ~DbfTable();
    DbfTable(const DbfTable&) = delete;
    DbfTable& operator=(const DbfTable&) = delete;

private:
    DbfTable(DbFile file, bool exclusive) : file_(std::move(file)), exclusive_(exclusive) {}
    void readHeader();
    // Maps the file (read-only, shared) with room to grow; records past the mapped length map again.
    void map(uint64_t size);
    void unmap();
    // Copies from the mapping; throws when the file shrank under it.
    void readMapped(uint64_t offset, char* to, size_t n);
    // Makes sure [0, end) lies within the file and the mapping; false when the file is shorter.
    bool covered(uint64_t end);
    uint64_t recordOffset(uint32_t recno) const {
        return headerLength_ + uint64_t(recno - 1) * recordLength_;
    }

    DbFile file_;
    bool exclusive_ = false;
    bool headerLocked_ = false;
    std::vector<Field> fields_;
    uint32_t headerLength_ = 0;
    uint32_t recordLength_ = 0;
    uint32_t count_ = 0;
    char head_[32] = {};
    bool markFiled_ = false;  // the append mark in the file names a record whose keys are filed  // the
                              // header's first bytes as last read or written under the header lock

    const char* map_ = nullptr;  // null when the file could not be mapped: reads use read calls
    uint64_t mapLength_ = 0;
    uint64_t fileSize_ = 0;  // the file size last seen; every byte below it is mapped
};

}  // namespace host::db
