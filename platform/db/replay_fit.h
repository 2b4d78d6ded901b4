#pragma once
// Whether a file is still as the log's units left it, before they are written into it again
// (docs/database-files.md, "Recovery"): a file another program wrote since is never written over
// with older images. Every rule of what a replay may write where lies here; the log (unit_log.h)
// reads the records, opens the files and writes what these rules let through.
//
// An index: every change this engine makes to it moves its change count on (a unit, a rollback, a
// writing again, a retirement) and keeps its identity, and each unit's record holds the header it
// wrote. Another program that wrote the file in place leaves the count as it was or writes it anew,
// and its header is no header of this engine's: a station gives the file a new identity, durably,
// before its first unit. A table: each unit's record holds the header it wrote. A crash of the
// machine keeps the header's sector whole, from one moment, and every header this engine writes
// carries a writer stamp that fits it (or the one a unit wrote): a header whose stamp does not fit
// and that no unit wrote is another program's. Nothing of the records is judged: no record a unit of
// the log wrote is written in place while it is there, so whatever a crash kept of it, the log's
// newest image is the told one.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/db/db_file.h"
#include "platform/db/record_values.h"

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

// The marks a unit gave an index's binding to its table (index_binding.h), the unit being the
// record-th of those written again: its own, and the one the file held before it.
struct BindingMarks {
    size_t record = 0;
    uint32_t mark = 0;
    uint32_t previous = 0;
};

// Whether a file whose binding carries mark is as one of the units from the first-th record on
// (bindings: those that bound the index, in the log's order) left it, or as the first of them found
// it. The folders of a copy share identities, versions and change counts; each unit's mark is its
// own. True when none of them bound it (a log of an engine before this one).
bool carriesMarkOfUnits(const std::vector<BindingMarks>& bindings, size_t first, uint32_t mark);

// The fit of a table's files to the units of its log: told, record by record as the log is read,
// what each unit wrote into the headers; then asked, before anything is written, whether the table
// and each index are still as the units left them, and which records go into which index.
class ReplayFit {
public:
    // The record-th record of the log changes the index the records call `name` (its pages or header).
    void changesIndex(const std::string& name, size_t record);
    // It gave that index this binding (its kBindingSize bytes) to the table's state, in the header
    // it wrote, or alone where it changes nothing else: then written again only by the last record
    // that names the index.
    void boundIndex(const std::string& name, size_t record, std::string_view binding);
    // It wrote this header (at least up to the change count) into that index.
    void wroteIndexHeader(const std::string& name, size_t record, std::string_view header);
    // Its unit (tag) wrote this header into the table; told before the unit's other table ranges.
    void wroteTableHeader(uint32_t tag, std::string_view header);
    // Its unit (tag) wrote length bytes at offset of the table (other than its header).
    void wroteTableRange(uint32_t tag, uint64_t offset, uint64_t length);

    // What the table's header (header: its first 32 bytes as the file holds them now) says of the
    // units.
    enum class TableFit {
        AsLeft,        // this engine's, whatever a crash of the machine kept: they are written again
        WrittenAfter,  // another program's, written after all of them, which the table holds
    };
    // A header this engine wrote (its writer stamp fits, or a unit wrote its bytes 0-11 and its stamp,
    // or it is the one before the first unit, another program's already) is one a crash may have
    // kept, whatever it counts: the units are written again as the rule says, and the last one's
    // header. Any other is another program's, written after the units (a crash cannot make a stamp
    // that does not fit). Where no unit is to be written again (lastWrittenAgain none) and none is
    // left unfinished, or where it counts at least what the last unit to be written again (its tag)
    // left and holdsEveryUnit() finds every value those units changed in the table, nothing of the
    // log is missing: the table is kept as it is. Otherwise writing the units again would put their
    // images and counts over that program's write (a record packed away back, an append twice), and
    // leaving them out would lose them: the open is refused (gen::kWrittenAfterLog, with the number of
    // the log's changes; nothing written, the log kept), naming both ways on. logName names the log.
    TableFit judgeTable(const std::string& tablePath, const std::string& logName, std::string_view header,
                        bool incomplete, std::optional<uint32_t> lastWrittenAgain,
                        const std::function<bool()>& holdsEveryUnit);
    // Whether the table's header is another program's, written after the units (judgeTable's first
    // question alone).
    bool tableWrittenAfter(std::string_view header) const;
    // Whether the unit's (tag) end-of-file byte, written after its last record, is left as table holds
    // it: a byte there other than zero may be the first byte of a record another program appended
    // since; one past the file's end, or a zero (a crash kept the growth, not its bytes) is written.
    bool keepsEndOfFileByte(uint32_t tag, const DbFile& table) const;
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
        std::vector<IndexStamp> stamps;     // the headers the units wrote into it, in order
        std::vector<size_t> changes;        // the records that change it
        std::vector<BindingMarks> bindings;  // the bindings the units gave it, in order
        size_t last = 0;                    // the last record that names it
        size_t from = 0;                    // the first record written into it
        bool refused = false;               // another program wrote it in place since: nothing is
    };
    std::map<std::string, IndexPlan> plans_;
    uint64_t headerLength_ = 0;  // where the records lie, as the units' headers say
    uint64_t recordLength_ = 0;
    // What each unit's header says, by its tag, and the count before the first of them.
    struct UnitHeader {
        uint32_t count = 0;
        std::string stamped;  // bytes 0-11, over which the writer stamp is taken
        uint16_t stamp = 0;
    };
    std::map<uint32_t, UnitHeader> headers_;
    std::optional<uint32_t> firstTag_;
    std::optional<uint32_t> lastTag_;
    bool firstStampFits_ = true;
    std::optional<uint32_t> countBefore_;
    std::map<uint32_t, uint64_t> ends_;  // where each appending unit's end-of-file byte lies, by its tag
};

// The records a replay writes a unit's values over although the file holds there neither what that
// unit or one before it in the log wrote nor what it found: another program changed them after the
// units (or, after
// a crash of the machine, a later change of records only, never told, whose log record the crash lost
// and whose write the disk kept). The told unit is written all the same; the records are counted, so
// that the user hears which table and how many. Each value is judged whole (a price another program
// changed is its change even where some of its digits are what a unit wrote), and, as a crash keeps
// each sector of the disk as it was at one moment (of 512 bytes, of which a larger one is made), a
// piece at a time where it crosses a sector: a value torn between two moments is no other program's.
class OverwrittenRecords {
public:
    explicit OverwrittenRecords(RecordValues values) : values_(std::move(values)) {}

    // A unit's table entry: at offset it wrote image; of its first `held` bytes the file held before
    // it, those from `from` on were `before`, every other one what image holds (the rest lay past the
    // file's end). `unit`: its unit's place in the log.
    struct Entry {
        uint64_t offset = 0;
        std::string_view image;
        uint32_t held = 0;
        uint32_t from = 0;
        std::string_view before;
        size_t unit = 0;
    };
    // Before the entry's whole values from `at` on are written again: `held`, what the file holds
    // there now (shorter where it ends). The pieces whose bytes are neither the entry's image nor what
    // it found are kept for explain().
    void look(const Entry& e, uint64_t at, std::string_view held);
    // Whether pieces are left that no unit explained so far.
    bool unexplained() const { return !pieces_.empty(); }
    // An entry of a unit before the one a piece was looked at for explains the pieces it covers whole
    // whose bytes it wrote or found there: a crash may have kept that sector from its moment. A later
    // unit never does: the value it did not change (it is no later unit's, or the replay would not
    // write it) holds there what the file held at its moment, after the unit written again, and where
    // that is not what that unit wrote, somebody wrote it outside the log in between: another
    // program, whose change the replay writes over.
    void explain(const Entry& e);
    // How many records a piece no unit explains lies in: a sector another program wrote may hold
    // several records, some of them as the unit left them.
    uint32_t records() const;

private:
    struct Piece {
        uint64_t at;
        std::string held;
        size_t unit;  // the place in the log of the unit written again over it
    };
    // Whether bytes at `at` (within e) are what e wrote there, or what it found there before.
    static bool asLeft(const Entry& e, uint64_t at, std::string_view bytes);

    RecordValues values_;
    std::vector<Piece> pieces_;
};

}  // namespace host::db
