#pragma once
// Whether a file is still as the log's units left it, before they are written into it again
// (docs/database-files.md, "Recovery"): a file another program changed in place since is never
// written over with older images. Every rule of what a replay may write where lies here; the log
// (unit_log.h) reads the records, opens the files and writes what these rules let through.
//
// An index: every change this engine makes to it moves its change count on (a unit, a rollback, a
// writing again, a retirement) and keeps its identity, and each unit's record holds the header it
// wrote. Another program that wrote the file in place leaves the count as it was or writes it anew,
// and its header is no header of this engine's: a station gives the file a new identity, durably,
// before its first unit. A table: each unit's record holds the header it wrote, with its tag and
// record count, and, of every other range it wrote, what the bytes it changed held before. A crash
// of the machine keeps each 512-byte sector of the disk as it was at one moment since the last
// flush: a sector that no moment explains, or a header that this engine cannot have written, was
// written by another program since.

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/db/byte_ranges.h"
#include "platform/db/db_file.h"

namespace host::db {

// The version, change count and identity an index's header had after a unit of the log, the unit
// being the record-th of those written again.
struct IndexStamp {
    size_t record = 0;
    uint16_t version = 0;
    uint32_t changes = 0;
    uint32_t identity = 0;
};

// Of the units that wrote an index (stamps, in the log's order; records is how many of the log's
// records name it at all), the number of the first record that may be written into a file whose
// header now holds version, changes and identity; nothing when the file is not as any of them left
// it.
//
// The units after a break (another identity, or the change count not moved on from the unit before:
// another program wrote the file between them, a station took up its file) belong to that file,
// those before it to a file that is no more. The file fits when its identity is theirs (the header
// before the first of them had it too), its version one of theirs (or the one before the first of
// them) and its change count one of theirs (or the one before the first): as a unit left it, or a
// header a crash of the machine kept one sector of and lost the other (the version lies in the
// first 512 bytes, identity and count in the second).
//
// A header our own writing again, rollback or retirement may have left (their identity, the version
// one or two past one of theirs with that unit's count: a move ended between its two writes; or the
// count moved on by one a record, at most a few times over, the version one or two past one of
// theirs) is also what another program leaves that rebuilt the file in place or changed a key,
// moving the version and leaving the bytes it does not know. Such a header fits only when
// pagesAsLogged(first) says that every page the units from that record on wrote into the file still
// holds one of the images they wrote there: our own moves write no page, another program's rewrite
// leaves pages no unit wrote.
std::optional<size_t> firstRecordToWrite(const std::vector<IndexStamp>& stamps, size_t records,
                                         uint16_t version, uint32_t changes, uint32_t identity,
                                         const std::function<bool(size_t first)>& pagesAsLogged);

// What a unit's table range held before the unit wrote it: its first `held` bytes were in the file
// (the rest lay past the file's end), and of those the bytes from `from` on (relative to the range)
// were `bytes`; every other held byte was what the unit wrote there. The writer has them in memory
// (it keeps them for its rollback) and logs only those its unit changes, a field or two a record.
struct FoundBefore {
    uint32_t held = 0;
    uint32_t from = 0;
    std::string_view bytes;
};

// The fit of a table's files to the units of its log: told, record by record as the log is read,
// what each unit wrote into the headers; then asked, before anything is written, whether the table
// and each index are still as the units left them, and which records go into which index.
class ReplayFit {
public:
    // The record-th record of the log names the index the records call `name`.
    void namesIndex(const std::string& name);
    // It wrote this header (at least up to the change count) into that index.
    void wroteIndexHeader(const std::string& name, size_t record, std::string_view header);
    // Its unit (tag) wrote this header into the table; told before the unit's other table ranges.
    void wroteTableHeader(uint32_t tag, std::string_view header);
    // Its unit (tag) wrote these bytes at offset of the table, finding there what before tells (a log
    // of the format before this one tells nothing: what such a unit wrote first is not judged). Told
    // before anything is written, in the log's order; compared with what table holds now.
    void wroteTableBytes(uint32_t tag, uint64_t offset, std::string_view bytes,
                         const std::optional<FoundBefore>& before, const DbFile& table);

    // What the table's header (header: its first 32 bytes as the file holds them now) says of the
    // units.
    enum class TableFit {
        AsLeft,         // as one of them left it, or a crash of the machine: they are written again
        AppendedAfter,  // records another program appended after all of them, which the table holds
    };
    // Refuses (damage, nothing written) a table another program wrote since the units where writing
    // them again would take its count back or leave a unit out: a header whose writer stamp does not
    // fit and that none of them wrote (a crash keeps the header's sector whole, from one moment, and
    // cannot make a stamp that does not fit), counting other than the last of them; or a count no unit
    // left that is higher than the first of them left. Unless the count is past the last of theirs,
    // no unit is left unfinished and holdsEveryUnit() finds every byte they wrote in the table: then
    // another program appended records after them, and nothing of the log is missing from the table.
    // logName names the log.
    TableFit judgeTable(const std::string& tablePath, const std::string& logName, std::string_view header,
                        bool incomplete, const std::function<bool()>& holdsEveryUnit);
    // The records of the table that another program wrote since the units (nothing of the log goes
    // there): those holding, in a sector of the disk, bytes that no moment since the last flush
    // explains. At a moment, a byte a unit wrote before it holds the image the last of them wrote; one
    // only later units wrote holds what the first of them found, or, where that unit found the file's
    // end, a zero. Where a unit changed nothing, a write the machine lost may explain another value:
    // before the first unit, a write in place no log holds; after the last, a unit not yet synced
    // whose log record the machine lost (a change of records only).
    ByteRanges foreignTableBytes();
    // Whether some record the units wrote is explained only by such a lost write, which may as well
    // have been another program's write of a field the units did not change, which writing the units
    // again takes back (after foreignTableBytes).
    bool tookLostWrites() const { return lostWrites_; }
    // Whether the unit's (tag) end-of-file byte, written after its last record, is left as the file
    // holds it: a byte there other than zero may be the first byte of a record another program
    // appended since; one past the file's end, or a zero (a crash kept the growth, not its bytes) is
    // written.
    bool keepsEndOfFileByte(uint32_t tag) const;
    // Where the unit (tag) wrote that byte, if it appended.
    std::optional<uint64_t> endOfFileByte(uint32_t tag) const;
    // The pages (offset past the header, bytes) the log's records from the record-th on wrote into the
    // index the records call `name`, each given to `page`: read from the log again when asked.
    using LoggedPages = std::function<void(const std::string& name, size_t first,
                                           const std::function<void(uint64_t, std::string_view)>& page)>;
    // Judges every index the records name by the file it is now (fileOf: the description the replay
    // opened it by, or null when nothing of it is written at all); answers the files of those no unit
    // may be written into, to be built again.
    std::vector<const DbFile*> judgeIndexes(const std::function<const DbFile*(const std::string&)>& fileOf,
                                            const LoggedPages& pages);
    // Whether the record-th record is written into the index the records call `name` (after
    // judgeIndexes).
    bool writes(const std::string& name, size_t record) const;

private:
    struct IndexPlan {
        std::vector<IndexStamp> stamps;  // the headers the units wrote into it, in order
        size_t records = 0;              // how many records name it
        size_t from = 0;                 // the first record written into it
        bool refused = false;            // another program wrote it in place since: nothing is
    };
    std::map<std::string, IndexPlan> plans_;
    // The table's bytes the units wrote, judged a sector of the disk at a time: how the file holds
    // each byte a unit's range wrote into the sector, against the images the units explain there.
    static constexpr uint64_t kSector = 512;
    enum ByteFit : uint8_t {
        kWritten = 1,    // holds what this range wrote (or lies past the file's end)
        kFirst = 2,      // no range before this one wrote it
        kFound = 4,      // (first) holds what the range found there (a zero where the file ended)
        kUnchanged = 8,  // the range found there what it wrote
    };
    // A range's bytes in one sector: from where in the sector, and how the file holds each.
    struct SectorWrite {
        uint16_t from;
        std::vector<uint8_t> fit;  // ByteFit
    };
    struct TableSector {
        std::string held;  // the sector as the file holds it now: shorter at the file's end
        std::bitset<kSector> seen;
        std::vector<SectorWrite> writes;  // in the log's order
    };
    // The sector's records (the records' bytes in it) that no moment explains, added to foreign.
    void judgeSector(uint64_t number, const TableSector& s, ByteRanges& foreign);
    // The record a byte of the table lies in (begin, end); a byte of no record alone.
    std::pair<uint64_t, uint64_t> recordAround(uint64_t at) const;
    std::map<uint64_t, TableSector> sectors_;
    bool lostWrites_ = false;
    uint64_t headerLength_ = 0;  // where the records lie, as the units' headers say
    uint64_t recordLength_ = 0;
    // What each unit's header says, by its tag, and the count before the first of them.
    struct UnitHeader {
        uint32_t count = 0;
        std::string stamped;  // bytes 0-11, over which the writer stamp is taken
    };
    std::map<uint32_t, UnitHeader> headers_;
    std::optional<uint32_t> firstTag_;
    std::optional<uint32_t> lastTag_;
    bool firstStampFits_ = true;
    std::optional<uint32_t> countBefore_;
    std::map<uint32_t, uint64_t> ends_;  // where each appending unit's end-of-file byte lies, by its tag
};

}  // namespace host::db
