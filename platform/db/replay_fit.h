#pragma once
// Whether a file is still as the log's units left it, before they are written into it again
// (docs/database-files.md, "Recovery"): a file another program changed in place since is never
// written over with older images. Every rule of what a replay may write where lies here; the log
// (unit_log.h) reads the records, opens the files and writes what these rules let through.
//
// An index: every change this engine makes to it moves its change count on (a unit, a rollback, a
// writing again, a retirement), and each unit's record holds the header it wrote. Another program
// that wrote the file in place leaves the count as it was or writes it anew. A table: each unit's
// record holds the header it wrote, with its tag and record count, and, of every other range it
// wrote, what the bytes it changed held before: a byte holding neither that nor what a unit wrote
// there (nor nothing, past the file's end then) was written by another program since.

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/byte_ranges.h"
#include "platform/db/db_file.h"

namespace host::db {

// The version and change count an index's header had after a unit of the log, the unit being the
// record-th of those written again.
struct IndexStamp {
    size_t record = 0;
    uint16_t version = 0;
    uint32_t changes = 0;
};

// Of the units that wrote an index (stamps, in the log's order; records is how many of the log's
// records name it at all), the number of the first record that may be written into a file whose
// header now holds version and changes; nothing when the file is not as any of them left it.
//
// The units after a break (the change count not moved on from the unit before: another program wrote
// the file between them, a station took up its file) belong to that file, those before it to a file
// that is no more. The file fits when its version is one of theirs (or the one before the first of
// them) and its change count one of theirs (or the one before the first): as a unit left it, or a
// header a crash of the machine kept one sector of and lost the other (the version lies in the first
// 512 bytes, the count in the second).
//
// A header our own writing again, rollback or retirement may have left (the version one or two past
// one of theirs with that unit's count: a move ended between its two writes; or the count moved on
// by one a record, at most a few times over, the version one or two past one of theirs) is also what
// another program leaves that rebuilt the file in place or changed a key, moving the version and
// not knowing the count. Such a header fits only when pagesAsLogged(first) says that every page the
// units from that record on wrote into the file still holds one of the images they wrote there:
// our own moves write no page, another program's rewrite leaves pages no unit wrote.
std::optional<size_t> firstRecordToWrite(const std::vector<IndexStamp>& stamps, size_t records,
                                         uint16_t version, uint32_t changes,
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

    // What the table's header (count: the record count it holds now) says of the units.
    enum class TableFit {
        AsLeft,         // a count one of them left: they are written again
        AppendedAfter,  // records another program appended after all of them, which the table holds
    };
    // Refuses (damage, nothing written) a table another program wrote in place since the units: one
    // whose record count no unit of the log left, and that is higher than the first of them left.
    // (A crash of the machine may keep the header of any of them, the bytes of one unit's mark beside
    // another's count.) Unless the count is past the last of theirs, no unit is left unfinished and
    // holdsEveryUnit() finds every byte they wrote in the table: then another program appended
    // records after them, and nothing of the log is missing from the table. logName names the log.
    TableFit judgeTable(const std::string& tablePath, const std::string& logName, std::optional<uint32_t> count,
                        bool incomplete, const std::function<bool()>& holdsEveryUnit) const;
    // The records of the table holding a byte none of the log's units explains: not what the first
    // unit that wrote it found there, nor what any of them wrote (a crash of the machine keeps any of
    // their writes and loses others, and may tear a record between them), nor, where that unit found
    // the file's end, a zero or nothing (a later write kept, the growth before it lost). Another
    // program wrote them since (a key changed in place): nothing of the log goes there.
    ByteRanges foreignTableBytes() const;
    // Where the end-of-file byte lies that the unit (tag) wrote after its last record: no part of any
    // record, and so never written again over one another unit or program has put there since.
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
    // The table's bytes the units wrote, as the file holds them now, a block at a time: which of
    // them a unit wrote (seen), and which hold an image the units explain.
    static constexpr uint64_t kBlock = 4096;
    struct TableBlock {
        std::string held;  // shorter at the file's end
        std::bitset<kBlock> seen;
        std::bitset<kBlock> explained;
    };
    std::map<uint64_t, TableBlock> blocks_;
    uint64_t headerLength_ = 0;  // where the records lie, as the units' headers say
    uint64_t recordLength_ = 0;
    std::map<uint32_t, uint32_t> counts_;  // the record count each unit left, by its tag
    std::map<uint32_t, uint64_t> ends_;    // where each unit's end-of-file byte lies, by its tag
};

}  // namespace host::db
