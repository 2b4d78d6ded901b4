#pragma once
// NAME.DBF-state: the engine's record of what the kernel knows of a table's files (file_facts.h), in
// a file of its own beside the table that no other program writes (docs/database-files.md, "The
// record of a table's files"). Two parts:
//
//  - the record of the last close: the table and each index known to fit it, by name, with inode,
//    size and change time as the last station that may write the table found them when it closed it,
//    and when it took them (a change within the time stamp's granule of that makes the record
//    uncertain). Valid only while no session is open (session 0) and its checksum holds: a torn or
//    foreign record is no record.
//  - the live part of the session: one slot for the table and one for each index in use, by name,
//    with the file's inode, the latest change time the stations' own writes left (an atomic maximum),
//    whether another program's write was found, whether it is known to fit the table, and how many
//    stations are between a write and the look at its change time. Shared through a mapping by every
//    station of this machine that may write the table.
//
// Layout (little-endian): the header (64 bytes: magic "VOROSTAT", version, session), the record at
// kRecordAt, the slots at kSlotsAt, kSlotCount slots of kSlotSize bytes; the file exactly kFileSize
// bytes. Slot 0 is the table's.
//
// A file at the name is honoured only as the note of indexes to build again is: a regular file of one
// name, of the size above, that this station can read and write, and that nobody may write who may
// not write the table (log_writers.h). Made whole under a name nobody foresees with the table's
// access. Not thread-safe: a station's engine runs in one thread.

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/db/db_file.h"
#include "platform/db/file_facts.h"
#include "platform/db/mapped_read.h"
#include "platform/sys/access_list.h"

namespace host::db {

namespace state {
inline constexpr char kMagic[8] = {'V', 'O', 'R', 'O', 'S', 'T', 'A', 'T'};
inline constexpr uint32_t kVersion = 1;
inline constexpr uint64_t kVersionAt = 8;
inline constexpr uint64_t kSessionAt = 16;  // 8 bytes: 0 while the record stands, else as below
inline constexpr uint64_t kNoRecord = 1;    // no session, and no record stands
inline constexpr uint64_t kPreparing = 2;   // a station lays a session's slots out; a session's own id
                                            // is any other number
inline constexpr size_t kNameSize = 256;    // a name, zero-terminated: 255 bytes at most
inline constexpr int kSlotCount = 64;       // the table and 63 indexes
// The record: when it was taken (8), how many entries (4), the machine's run it was taken in (4; 0 in
// a record of before, which names none), the entries (the table's first: a name, inode, size, change
// time), then a checksum of everything before it (8).
inline constexpr uint64_t kRecordAt = 64;
inline constexpr size_t kEntrySize = kNameSize + 24;
inline constexpr size_t kRecordSize = 16 + kSlotCount * kEntrySize + 8;
inline constexpr uint64_t kSlotsAt = 20480;
inline constexpr size_t kSlotSize = kNameSize + 40;
inline constexpr uint64_t kFileSize = kSlotsAt + kSlotCount * kSlotSize;
static_assert(kRecordAt + kRecordSize <= kSlotsAt && kSlotsAt % 4096 == 0 && kSlotSize % 8 == 0);

// A slot's flags.
inline constexpr uint32_t kNamed = 1;    // the name is written: the slot is in use
inline constexpr uint32_t kFits = 2;     // known to fit the table (an index)
inline constexpr uint32_t kForeign = 4;  // another program's write found this session
inline constexpr uint32_t kUsed = 8;     // added by a station this session (an index)
}  // namespace state

// A slot of the live part, in the shared mapping. Its numbers are changed with atomic operations
// only: stations of several processes change them at once.
struct StateSlot {
    char name[state::kNameSize];
    uint64_t inode;
    int64_t lastWritten;   // the latest change time the stations' writes left (their maximum)
    // The table's: its change time when the session began. An index's: the table's change time its
    // comparison began at where it found the index fitting, and the kernel gives a change after a
    // look a time of its own (multigrain times); 0: none.
    int64_t sessionStart;
    uint32_t flags;
    uint32_t writing;  // stations between a write and the look at its change time
    // The change time a station's lease break looked at as it gave the lease up, from just before the
    // next opener is let in until it raised lastWritten to it (or found the kernel had ended the lease
    // first); 0: none. The opener may look meanwhile, and must not take that station's writes for
    // another program's (table_state.cpp).
    int64_t leaseLook;

    std::atomic_ref<uint32_t> flagsRef() { return std::atomic_ref<uint32_t>(flags); }
    std::atomic_ref<uint32_t> writingRef() { return std::atomic_ref<uint32_t>(writing); }
    std::atomic_ref<int64_t> lastWrittenRef() { return std::atomic_ref<int64_t>(lastWritten); }
    std::atomic_ref<uint64_t> inodeRef() { return std::atomic_ref<uint64_t>(inode); }
    std::atomic_ref<int64_t> leaseLookRef() { return std::atomic_ref<int64_t>(leaseLook); }
    std::atomic_ref<int64_t> sessionStartRef() { return std::atomic_ref<int64_t>(sessionStart); }
};
static_assert(sizeof(StateSlot) == state::kSlotSize);

// The record of the last close.
struct StateRecord {
    struct Entry {
        std::string name;
        FileFacts facts;
    };
    int64_t takenAt = 0;  // the state file's change time before the facts were taken; 0: not needed
    uint32_t run = 0;     // runTag() of the machine's run it was taken in; 0: none told
    Entry table;
    std::vector<Entry> indexes;
};

class StateFile {
public:
    static std::string pathFor(const std::string& tablePath);

    // Opens the file beside the table for a station that may write it; where nothing usable lies at
    // its name and make is set, puts a new one there (the record empty, the session's slots free),
    // with the access of table, replacing a file this station does not honour where it may. Answers a
    // file that is not open where none can be used: the station then keeps no record and trusts none.
    // Never throws for what lies at the name; an I/O failure while making one also answers none.
    // tableAccess: see tableAccessOf (file_access.h).
    static StateFile openFor(const std::string& tablePath, const DbFile& table, bool make,
                             std::optional<files::AccessList>* tableAccess = nullptr);

    StateFile() = default;
    StateFile(StateFile&&) noexcept;
    StateFile& operator=(StateFile&&) noexcept;
    StateFile(const StateFile&) = delete;
    StateFile& operator=(const StateFile&) = delete;
    ~StateFile();

    bool isOpen() const { return slots_ != nullptr; }
    const DbFile& file() const { return file_; }
    // Whether another program cut the file short under the mapping: what this station then reads and
    // writes of the live part is its own zeros, which tell nothing.
    bool lost() const { return watch_.lost(); }

    uint64_t session() const;
    void setSession(uint64_t session);
    // Sets the session to desired where it still is expected; false, setting nothing, where it is not.
    bool claimSession(uint64_t expected, uint64_t desired);
    // The record, where the session is 0 and its checksum holds; else none.
    std::optional<StateRecord> record() const;
    // Writes the record (where it differs from the one there), then ends the session (0): what it
    // says stands from then on. No sync: a record a crash of the machine tore, or kept without the
    // files' last writes, no longer fits and only has the files compared.
    void writeRecord(const StateRecord& record);
    // Ends the record for good (kNoRecord), synced: where a crash may have kept it beside files
    // written after it, no later crash may bring it back once what tells so is gone. Throws where
    // the sync fails.
    void voidRecord();
    // Flushes the session field as it stands (a session's start): a crash keeps no record from
    // before it. Throws where the sync fails.
    void syncSession();
    // Writes the spare bytes between the record and the slots and answers the file's change time
    // then: the moment a record is taken, on the file system's own clock.
    int64_t touch();

    StateSlot& slot(int i) { return slots_[i]; }
    // The slot of the name; null when there is none.
    StateSlot* find(const std::string& name);
    // The slot of the name, claimed when there is none; null when every slot is taken.
    StateSlot* findOrClaim(const std::string& name);
    // Frees every slot but the table's, which gets the name given and nothing else.
    void clearSlots(const std::string& tableName);
    // Before a session is begun and laid out (claimSession, clearSlots, then up to claims slots
    // claimed besides the table's): makes the pages those stores write writable at once, their bytes
    // as they are. Advice only: where it fails, each store takes its own fault as before.
    void prepareLayout(size_t claims);

private:
    void unmap();

    DbFile file_;
    StateSlot* slots_ = nullptr;  // the live part, mapped
    char* map_ = nullptr;
    MappingWatch watch_;
};

}  // namespace host::db
