#pragma once
// A station's part in the record of what the kernel knows of a table's files (state_file.h,
// docs/database-files.md, "The record of a table's files"). Only stations that may write the table
// take part; a reader changes nothing of it.
//
//  - join, at the open, before anything is written: the first station that may write (no other holds
//    a session lock, or no session is open) compares the last close's record with the table: where
//    the table is as recorded (and the record is certain: taken out of the granule of the change
//    times, and in this machine's run where a power cut may lose them), each index the record names
//    is known to fit as long as it is the file recorded; else every index is to be compared. A later
//    station takes the session as it is.
//  - the session begins (the record no longer stands, the live part is laid out) at the first thing
//    the record could no longer tell: a write of the table or an index, an index found fitting by a
//    comparison, another program's write found. A station that only reads (also one that may write)
//    writes nothing of the file, and killed, leaves the record as it stood.
//  - knownToFit / fits, when an index is added: an index not known to fit is compared with the table
//    by the caller (one pass) before any key is looked up in it, and known to fit from then on.
//  - watch: every write of the engine to the table or an index keeps the file's change time after
//    it (settle); before the first write of a spell, a change time other than the one this station
//    last saw that no station's write explains is another program's: the file is marked so, and
//    every index is to be compared. markEveryIndexToCompare does the same for another program's
//    write found otherwise (a record filed under a key it does not give, say). Before a flush of a
//    watched file, where another program's write shows, the session's start is synced: a flush
//    carries that program's bytes and not its change time, which the journal commits seconds
//    later, and a crash between must not keep the record of the last close beside them.
//  - recordAtLastClose, under the header lock, by the last station that may write to close: records
//    the table, and each index known to fit, only where the file is as the stations' own last write
//    left it; leave, by any other.
//
// Where no record can be kept (no usable file at its name, a network file system whose clients
// share no mapping), every index added is compared and nothing is recorded: compared more often,
// never trusted wrongly. Failures of the record's own file are never the caller's: they cost a
// comparison at the next open.

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/db/db_file.h"
#include "platform/db/file_facts.h"
#include "platform/db/state_file.h"
#include "platform/sys/access_list.h"

namespace host::db {

class SoleOpenerLease;
class StateWatch;

// Whether a look at the change times takes in the table's writes within its sole-opener lease too,
// or leaves them for the lease's end.
enum class LeasedWrites { Wait, LookAt };

class TableState {
public:
    TableState();
    ~TableState();
    TableState(const TableState&) = delete;
    TableState& operator=(const TableState&) = delete;

    // At the open, before anything is written: whether this station is the first that may write,
    // and where it is, what the last close's record says of the table as it finds it. REQUIRES: the
    // table's header lock held (or the table open exclusively, or its wait ran out), and this
    // station's session lock taken after othersWrite was asked. Writes nothing, but where
    // leftBeforeARestart (UnitLog::leftBeforeARestart) and a record stands: the stations of that run
    // did not all close the table, and as a session's start is never synced, the crash may have kept
    // the record beside files that session wrote, with the change times recorded where no journal
    // commit followed the write. That record tells nothing: it is voided, synced, before the log that
    // tells so can go with the next close.
    // tableAccess: see tableAccessOf (file_access.h).
    void join(const std::string& tablePath, DbFile& table, bool othersWrite, bool leftBeforeARestart,
              std::optional<files::AccessList>* tableAccess = nullptr);
    // Once the open went through (the log's units written again): the table's writes are watched
    // from then on, without a look at the change time where the lease keeps everybody else out
    // (lease: the table's; it outlives this), and so are the writes of an index written again and
    // again, under a lease of its own, where the table is open exclusively or its lease is held.
    // Writes nothing.
    void watchTable(SoleOpenerLease& lease, bool exclusive);
    // Whether join found the table on a local file system, where alone it takes part.
    bool takesPart() const { return table_ != nullptr; }

    // Whether the open index is known to fit the table: the record or the session found it so, the
    // file is still the one it found, as the stations' writes left it, and so is the table. Marks
    // it used. tableNow: the table's facts as the first writer's open asked them for the first index
    // of an addition, kept by the caller for the others (a station's write meanwhile begins the
    // session, which asks them again).
    bool knownToFit(const DbFile& index, std::optional<FileFacts>& tableNow);
    // The index was compared with the table and fits (facts: as the comparison began; table: the
    // table's as it began, where the comparison read it from then on, else none). Where the table
    // keeps the change time it had then, the index fits it also after another program's write the
    // stations' writes do not explain: compared once, not at every add until a station writes.
    void fits(const DbFile& index, const FileFacts& facts, const FileFacts& table = {});
    // Another program wrote the table or one of its indexes while stations work: every index is to be
    // compared, and the last close records nothing of the table. tableChange: where that write is
    // the table's, found by its change time now, which spares the indexes compared since it.
    void markEveryIndexToCompare(int64_t tableChange = 0);
    // Whether the table is no longer as the stations' own writes left it (one call), or another
    // program's write was found in the session (a station's write after it leaves the table as the
    // stations left it, not its indexes): its indexes may lack what that program wrote; every index is
    // then to be compared. False where nothing can tell (a reader, a network file system).
    bool writtenByOthers();

    // Watches the writes of file (an index of the table) from now on.
    void watch(DbFile& file);
    // Takes the change time every watched file's writes since the last settle left; the table's
    // writes within its lease wait for the lease's end or for a look that needs them (the close, the
    // questions above).
    void settle();
    // The same for file's writes alone (an index's, the table's): once they are its last of the unit,
    // looked at nearer to them, so that another program's write meanwhile is less often taken for
    // theirs. Within a lease, as settle().
    void settle(const DbFile& file);

    // REQUIRES: the header lock, no other station that may write present. indexes: the index files
    // this station has open.
    void recordAtLastClose(const DbFile& table, const std::vector<const DbFile*>& indexes);
    // Any other station's close: a record that stands though this station wrote after it is voided.
    void leave();

private:
    friend class StateWatch;

    // The name a slot or an entry of the record gives the file at path: its file name in the table's
    // folder, else its absolute path.
    std::string nameOf(const std::string& path) const;
    // Begins the session where this station is the first and none began since (the live part laid
    // out from the record), or takes the one another station began; false where no file is usable.
    bool session();
    // Whether a change of the file of slot to changeTime, which no station's write explains, may be
    // another station's between its write and its look at the change time, and so not told from one.
    bool writerBetween(StateSlot& slot, int64_t changeTime);
    // Judges the facts found before a write against what this station and all stations last left.
    void judgeBeforeWrite(StateWatch& watch, const FileFacts& now);
    // Before a flush of a watched file: where another program's write shows, the session's start is
    // synced first.
    void judgeBeforeFlush(StateWatch& watch, const FileFacts& now);
    // Judges the facts found after the lease ended during a spell begun within it against what the
    // lease's end looked at (atEnd; 0: nothing to trust).
    void judgeAfterLease(StateWatch& watch, const FileFacts& now, int64_t atEnd);
    // Watches the file's writes (the table's: no name, and its lease); answers the watch.
    StateWatch* watchAs(DbFile& file, std::string name, SoleOpenerLease* lease);
    void settle(LeasedWrites leased);
    // Whether the table is as the stations' own last write left it; where another program's write
    // shows, every index is to be compared (markEveryIndexToCompare). changeTime: the table's change
    // time as found, where the file is still the session's; else 0.
    bool tableAsLeft(int64_t* changeTime = nullptr);
    // Whether the live part is still that of the session this station takes part in. Another
    // program's bytes put there while stations work (a record of an earlier close copied back,
    // another table's, junk) or the file cut short under the mapping are no session's: what they say
    // is never taken, and nothing this station finds is published into them.
    bool ours();
    // The station's session was begun by another station that counted as the first too: from now on
    // it is that one's.
    void takeSessionBegun();

    StateFile file_;
    std::string tablePath_;
    std::string folder_;  // the table's, absolute
    std::string tableFolderAsGiven_;  // the table's path up to its last separator, as the opener gave it
    DbFile* table_ = nullptr;  // the table's description, once joined
    std::chrono::nanoseconds granule_{0};
    // The first station that may write, before its session began: what it judges by is the record.
    bool pending_ = false;
    uint64_t sessionSeen_ = 0;               // the session field as join found it
    uint64_t session_ = 0;                   // the session this station takes part in; 0: none yet
    FileFacts tableAtJoin_;                  // the table's facts as join judged the record by them
    FileFacts tableAtWatch_;                 // the table's facts once the open went through
    // The table was found as tableAtWatch_ after its sole-opener lease was taken (knownToFit).
    bool tableAsAtWatch_ = false;
    std::vector<StateRecord::Entry> seeds_;  // the indexes the record says fit (the table as recorded)
    std::vector<std::string> usedWhilePending_;  // of them, those this station added
    std::vector<std::shared_ptr<StateWatch>> watches_;
    StateWatch* tableWatch_ = nullptr;  // the table's, among watches_
    bool exclusive_ = false;            // the table is open exclusively
    bool wrote_ = false;                // this station wrote a watched file since it joined
    bool sessionSynced_ = false;        // this station synced the session's start
};

}  // namespace host::db

namespace host::test {

// Makes every station that may write take each index it adds as known to fit, as it takes one the
// disk damaged under a record that still fits it (a flipped bit moves no change time): for the tests
// of what finds such damage where no comparison does. Off again with false.
void takeIndexesAsKnownToFit(bool on);

}  // namespace host::test
