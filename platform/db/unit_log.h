#pragma once
// The log of a table's change units (docs/database-files.md, "Log"): before a unit writes a byte of
// the table or of its indexes, the log holds every byte the unit will write, and the station that
// wrote it (its machine, the machine's run, its session lock). A commit syncs the log and nothing
// else; the files are written in place after it and synced only at a checkpoint. Units are written
// again only where the files may lack them, one rule deciding which for every road (replay_rule.h):
// the next taker of the header lock after a writer died in the middle of its in-place writes, the
// first to open the table after a station ended without closing it, and every checkpoint. No record a
// unit of the log wrote is written in place while that unit is in it, so page and record images make
// that harmless. Of the table the values each unit changed are written again, each whole, and
// records another program changed since are told.
//
// A log names the table's files by their names alone (the table itself, its indexes in its folder)
// and carries the table's identity: a copied or moved folder keeps its recovery, and no unit is ever
// written into the files of another table or outside the table's folder.
//
// Not thread-safe; one UnitLog belongs to one open table. Failures throw host::Error.

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/db/byte_ranges.h"
#include "platform/db/db_file.h"
#include "platform/db/machine_run.h"
#include "platform/db/record_values.h"
#include "platform/sys/access_list.h"

namespace host::db {

enum class LogFile : uint8_t { Table = 0, Index = 1 };

// What a unit writes into a file: its records or pages, or, into an index whose keys it leaves as they
// are, only the binding to the table's state (index_binding.h).
enum class LogWrites : uint8_t { Content, BindingOnly };

// What a unit's table range held before the unit wrote it: its first `held` bytes were in the file
// (the rest lay past its end), and of those the bytes from `from` on (relative to the range) were
// `bytes`; every other held byte was what the unit wrote there. Part of each table entry of the log,
// as stations of the build before judged the table's records by it; this one writes it for them and
// reads past it.
struct FoundBefore {
    uint32_t held = 0;
    uint32_t from = 0;
    std::string_view bytes;
};

// How far a table's log grows before a unit ends with a checkpoint (default 32 MB: a checkpoint
// writes every page changed since the last one, so many small units, say updates of records all
// over a table, each write most of the table again when the log is short). Tests shorten it;
// answers the size it replaces.
uint64_t logCheckpointSize();
uint64_t setLogCheckpointSize(uint64_t bytes);

// From how many bytes a file grows by in one unit (a bulk load: 1 MB by default) those bytes go to the
// file directly instead of through the log: past the file's old end they overwrite nothing, so no
// crash needs them undone, and the log need not hold them twice. Tests lower it; answers the size it
// replaces.
uint64_t logDirectSize();
uint64_t setLogDirectSize(uint64_t bytes);

// What a table's header says of its units: the identity its log must carry, the last unit's tag and
// where its record lies, how many units since the last one the log made durable, and whether a unit
// is unfinished; writingAgain: the mark is that of a station that died writing units again, and the
// unit the header names was finished.
struct TableUnits {
    uint32_t identity = 0;
    uint32_t tag = 0;
    uint32_t at = 0;
    uint32_t sinceDurable = 0;
    bool incomplete = false;
    bool writingAgain = false;
};

// A file this process's units wrote: the path it opened it by, the name a unit's record gives it,
// and the file itself (device, inode).
struct KnownFile {
    std::string path;
    std::string name;
    std::pair<uint64_t, uint64_t> identity;
};
using KnownFiles = std::vector<KnownFile>;

// The checksum of the log's headers and records (for tools and tests that lay a log by hand).
uint64_t logChecksum(std::string_view bytes);

// The note of records to be told that a log's header keeps (docs/database-files.md, "Log"): how many,
// and their teller, by its session lock, or (kProcessTeller beside its pid) by its process where no
// lock of its own tells whether it lives; where, of such a teller: its place and start (ProcessName).
struct ToldNote {
    uint32_t records = 0;
    uint64_t teller = 0;
    uint64_t where = 0;
    bool operator==(const ToldNote&) const = default;
};

class UnitLog {
public:
    // The log of the table at tablePath lies beside it: the table's file name plus "-log".
    static std::string pathFor(const std::string& tablePath);
    // A byte of the log that a station that opened the table only to read it holds exclusively while
    // it completes a unit, where a reader's lock keeps it from the table's header lock for writing (a
    // tool's read lock on the whole file): two such never complete one unit side by side. Past the
    // log's teller locks; no tool of the table locks the log.
    static constexpr uint64_t kCompletionLock = (uint64_t(1) << 40) + 6 * (uint64_t(1) << 32);

    // The log of the table open on `table`, which must outlive it: whatever it writes of the table
    // (a rollback, units written again) goes through that description.
    explicit UnitLog(DbFile& table);

    const std::string& path() const { return path_; }
    // The files this process's units named, by the paths it opened them by.
    const KnownFiles& known() const { return names_; }

    // --- The registry of the stations that write units (docs/database-files.md, "Log") ------------
    // The offset of this station's session lock in the table (dbf::kSessionLocks), held while the
    // table is open; 0: none (a station without one registers as one the log cannot tell of).
    void setSession(uint64_t lock) { session_ = lock; }
    uint64_t session() const { return session_; }
    // Whether this station's entry stands in the registry of the log it last wrote a unit into.
    bool registered() const { return registeredSalt_ != 0; }
    // Under the header lock, at a clean close: takes this station's entry out of the registry, its
    // units being in the files. Nothing when a checkpoint emptied the log since.
    void leave();
    // Puts back the entry leave() took out, where no checkpoint emptied the log since: a station that
    // left so that another closing at the same instant could be the last, and then is the last itself,
    // stands in the registry until its checkpoint has made its units durable.
    void standAgain();
    // Under the header lock, once every write of the unit but the table's header that ends it is
    // done: notes that the unit was finished, where no other program writes (another may write back
    // an older header over the unit's, and a killed station's entry in the registry tells nothing
    // of its units): a station with a session lock right after the unit's record, where the next
    // record goes; one without in its place of the registry, which its close leaves standing
    // (nothing where the registry had no place for it).
    void noteFinished();

    // --- The note of records to be told (docs/database-files.md, "Log") ------------------------------
    // A checkpoint that empties the log after this station told records written over keeps their
    // count in the new header with its session lock (without one: its process), until its notice
    // handler has heard them: killed before, the next station that finds the note tells them. What the
    // table's owner runs, once the handler heard them, to take the note out under the header lock
    // (noteHeard).
    void whenHeard(std::function<void()> step) {
        whenHeard_ = std::make_shared<std::function<void()>>(std::move(step));
    }
    // The handler heard what this station told: with headerLocked, the note is taken out now, else
    // at this station's next checkpoint or its close.
    void noteHeard(bool headerLocked);
    // Records recover told in this hold of the header lock, for the note of the header that empties
    // the log next; dropToTell: none (the log is not emptied after all).
    void toldNow(uint32_t records) { toTell_ += records; }
    void dropToTell() { toTell_ = 0; }
    // Whether a note of records to be told can name this station: by its session lock, else by a
    // teller lock or its process (neither where a reader's lock covers every teller byte and the
    // machine's run cannot be read).
    bool tellerNameable() { return session_ != 0 || thisProcess().place != 0 || takeTellerLock(); }
    // Under the header lock, at the end of the last close, the table's description table about to
    // go: where the kept log's header keeps records this station told and its handler has not heard
    // yet, names this station there by its teller lock, else its process (its session lock goes
    // next), the teller lock held on until the note is out, and takes them out once
    // the handler heard them, under the header lock taken through a description of its own of the
    // same table.
    void lingerAfterClose(const DbFile& table);
    // At the close of a station that opened the table only to read it, table its description about
    // to go: a note of records its handler heard that it could not take out (the header lock held
    // for writing past the wait) is taken out after a later engine call of this process, the lock
    // tried then, never waited for, and its teller lock held until then: let go with the table, the
    // next station would tell the records once more.
    void takeOutAfterClose(const DbFile& table);
    // At the end of the process (every table closed): each such note not out yet, and each a last
    // close could not take out (lingerAfterClose), is taken out, the header lock waited for this time
    // (bounded), so that the process's end, which lets go of its teller lock, does not have the next
    // station tell the records once more.
    static void takeOutBeforeExit();
    // Whether the log's header keeps records this station told that its handler has not heard yet.
    bool noteUnheard() const { return noteSalt_ != 0 && !noteHeard_; }
    // Whether it keeps records its handler heard, to be taken out under the header lock.
    bool noteHeardNotOut() const { return noteSalt_ != 0 && noteHeard_; }
    // Under the header lock, where recover told records with emptiedNext and the log was not emptied
    // after all: takes their count out of the log's note of units written again.
    void countTold();

    // --- The record of one unit ----------------------------------------------------------------------
    // Under the table's header lock: finds where the unit's record goes, after the record of the last
    // unit (lastTag, which the table's header carries, with its position lastAt). A log of another
    // table (identity) is started again. Answers the position, which the table's header carries once
    // the unit is written.
    uint32_t begin(uint32_t lastTag, uint32_t lastAt, uint32_t identity);
    // Registers a file the unit changes, open on `file` (which must stay open until the unit ends:
    // a rollback writes through it), with its size before the unit; answers its number. A file that
    // units only bound is not flushed by the checkpoint (see there).
    int addFile(DbFile& file, LogFile kind, uint64_t originalSize, LogWrites writes = LogWrites::Content);
    // Bytes the unit writes at offset; not copied: they must stay until writeUnitRecord returns.
    // The table's header (its entry at offset 0) is written back after everything else.
    void add(int file, uint64_t offset, std::string_view bytes);
    // What bytes the unit overwrites held before it (kept in memory, for rollBack). Regions at or past
    // the file's original size need none: the rollback cuts the file back to that size.
    void keep(int file, uint64_t offset, std::string_view bytes);
    void keep(int file, const DbFile& from, uint64_t offset, uint64_t length);
    // Makes room for this many more entries, kept and added, of this many bytes in all: a unit of
    // many records then grows its lists once instead of copying them as they double.
    void expect(size_t entries, size_t keptBytes);
    // Whether bytes a unit appends past a file's old end, this many, go to the file directly.
    bool takesDirectly(uint64_t bytes) const;
    // Writes bytes past the file's size before the unit at once; writeUnitRecord flushes the file
    // before the record, so that a record on disk never needs bytes the disk has not got. A unit that
    // fails leaves them past the end the file's header names (the rollback cuts an index back).
    void addDirect(DbFile& to, uint64_t offset, std::string_view bytes);
    // The unit's tag: the last unit's plus one.
    uint32_t tag() const { return tag_; }
    // Writes the record at the position begin() answered, answering whether it is still to be
    // flushed (durable: the flush makes the unit a commit). Where there is work to do meanwhile, the
    // disk is set to write it (startFlush); then the flush, which must come before anything of the
    // unit that only the log's record explains is written in place.
    bool writeUnitRecord(bool durable);
    void startFlush() { file_.startWriteOut(); }
    void flushRecord() { file_.sync(); }
    // The in-place writes failed: writes back what the unit overwrote (indexes, then the table, its
    // header last), cuts the indexes to their old length and takes the record out of the log, so
    // that nobody writes the unit again. When this fails too, the record stays and the next locker
    // completes the unit from it instead. Without table, nothing of the table is written back (the
    // caller knows another program wrote it meanwhile).
    void rollBack(bool table = true);
    // Where the next record would begin: the log's size since its last checkpoint.
    uint64_t end() const { return end_; }
    // Flushes records this process wrote and did not sync (a commit after units that were not).
    void sync();
    // Whether a unit in the log since its checkpoint, up to the last one the table's header names,
    // wrote any byte of the table in [offset, offset + length): recovery may write such a unit again,
    // so those bytes must not be written in place. Also true when the log cannot be read to tell (one
    // of another table, a record missing). Reads only the records written since it last asked.
    bool wroteTableBytes(const TableUnits& table, uint64_t offset, uint64_t length);
    // Whether a unit of this machine's run in the log since its checkpoint, up to the last one the
    // table's header names, changed the table's value at [begin, end) (a field of a record): after a
    // crash of this machine the next opener writes it again, that value whole, whatever the disk kept
    // of a later change of it. False when the log cannot tell. Reads as wroteTableBytes does.
    bool changedInThisRun(const TableUnits& table, uint64_t begin, uint64_t end);
    // Whether a unit's record lies where the next unit's record goes, past the last unit the table's
    // header names: one whose writer died after logging it and before naming it. Recovery writes it
    // again with the rest (a crash of the machine may have lost the header of a commit), over
    // whatever was written in place since, so no record is written in place while it lies there; the
    // next unit's record goes over it. Also true for a record a writer is logging just then, or an old
    // one at the first record's place: a unit is the safe way either way. After wroteTableBytes
    // answered false (or with the header's position 0): one read.
    bool unitPastLast(const TableUnits& table);
    // Under the header lock, before a unit: whether a unit's record lies right after the last one
    // the table's header names, its mark not set (table.incomplete: the mark decides then). Its
    // writer died before naming it, or another program wrote back an older header over its own: the
    // next unit's record would go over it. One read where the header names this process's own last
    // unit, two else; false where no log is open or at the name.
    bool unitLoggedPast(const TableUnits& table);

    // --- Recovery and checkpoints, under the table's header lock ---------------------------------------
    // Whether the log beside the table holds units since its last checkpoint (of this format or the
    // one before), or the table a unit left unfinished: what an opener that only reads cannot set right.
    static bool holdsUnits(const std::string& tablePath, const TableUnits& table);
    // Whether a file lies at the log's name that no header of this machine's run heads: a log left
    // before a restart (its stations did not all close the table, and the crash may have taken
    // whatever of theirs no sync reached), or one that cannot tell (empty, unreadable, junk). One
    // read of the log's header; false where nothing lies at the name.
    static bool leftBeforeARestart(const std::string& tablePath);
    // Under the header lock: writes again, in order, the units of the log the files may lack (the
    // rule of replay_rule.h decides which, from the writer each record names, the table's header and
    // the log's registry), reading the log as long as tags follow one another and the checksums hold;
    // then, where the last unit is one of them, its table header (which clears the incomplete mark).
    // Of every file only what no later unit of the log wrote: each value of the table whole and each
    // index page with the newest image a unit left there, and only where that unit is written again
    // (a value or page another unit wrote last is left as the file holds it). Records whose values
    // there held what none of the units wrote or found (another program changed them since) are
    // counted and told (notify, gen::kForeignChangeReplaced). The log counts only for the table it was
    // written for, and not when the table is older than it. A log that ends before a unit the table's
    // header names, and that may have been durable, is damaged or incomplete (nothing tells who wrote the
    // units it lost); so is one that names a file other than the table's (a name with a folder in
    // it), or of the engine's older format with units in it: nothing is written, the error is thrown
    // (as when an unfinished unit finds no usable log). An index outside the folder that
    // known does not hold is not written: it is noted as one to build again (StaleIndexes), and so is
    // an index another program wrote in place since the units (replay_fit.h), whether or not anything
    // is written; the units before a break in an index's line of headers are not written into it. A
    // table another program wrote after the units is kept as it is, its indexes noted, where it holds
    // every value the units to write again left; otherwise refused (gen::kWrittenAfterLog). Every file
    // is opened once and checked before anything is written (checked_file.h): the table is written
    // through `table`, its open description (of a table open for reading, one made from its
    // descriptor); an index is a file of the table's folder named "*.ntx" whose header is an index's,
    // and every file one the log's owner could have written. Answers whether it wrote anything.
    // ownSession: the session lock of the station asking, which is alive.
    // Before its first write it keeps in the log's header how many records it writes over (its note
    // of units written again), and once everything is written that it did: a station killed in
    // between leaves the next one the records to tell, and, on this machine in this run, the units it
    // finished, which are then not written again. emptiedNext: the caller empties the log right after
    // (the open, a checkpoint), which takes the note with it; else the count told is taken out of it.
    // told: where given, gets how many records it told with emptiedNext.
    static bool recover(DbFile& table, const TableUnits& units, bool lockIndexes,
                        const KnownFiles& known = {}, uint64_t ownSession = 0, bool emptiedNext = false,
                        uint32_t* told = nullptr);
    // Flushes the table and every file the log names, then empties the log (a new salt in its synced
    // header makes every record in it void, and every entry of its registry); the next unit's record
    // goes to its start. Before that, with writeAgain, writes again what the files may lack (recover),
    // unless this process wrote every unit itself. Does nothing but afterEmptying when the log holds no
    // unit.
    // Of the files the log's units wrote, only those they wrote more than a binding into are
    // flushed: a binding a crash of the machine takes back leaves an index behind its table in tag
    // alone, its keys as its last flush left them, which the next station that may write compares
    // with the table instead of refusing it (work_area_orders.cpp). A flush of every index a unit
    // bound was most of what the first commit after an open cost with many indexes open.
    // beforeEmptying runs once the files are flushed, before the log's new header voids its records;
    // afterEmptying once it has. With closing (the last close), the log is kept for the next session
    // with the mark that no unit was written since (docs/database-files.md, "Log"), also where it
    // held none.
    void checkpoint(const TableUnits& table, bool lockIndexes, bool writeAgain,
                    const std::function<void()>& beforeEmptying = {},
                    const std::function<void()>& afterEmptying = {}, bool closing = false);
    // Whether the log file exists and holds anything (something may be left to replay or to clear
    // away).
    bool exists() const;
    // Whether what stands at the log's name is another user's file that holds nothing the table lacks,
    // told by reading it: no log of the table (in any format this engine reads) as it is now, none of
    // its identity, or one whose units end before the table's state (a copy of an earlier log), or,
    // where the table's header names no unit since the last checkpoint, one this station may not
    // write (a copy of the log as it was then) or may not read. One a member laid there, which the
    // open and the last close leave as it is (the first unit replaces it where the folder lets the
    // station, or is refused). One this station may not read while the table names units since the
    // last checkpoint is refused (21, naming who laid it and who may remove it): nothing tells
    // what it holds.
    bool laidByAnother(const TableUnits& table) const;
    // Removes the log file (a checkpoint before: nothing left in it).
    void remove();
    // At the last close, under the header lock: whether the log this station wrote units into may be
    // kept for the next session (its access the table's, in a folder without the sticky bit), else
    // it is removed.
    bool mayBeKept();
    // What stands at the log's name of the table at tablePath (followed where it is a link):
    // nothing, a log the last close kept with no unit written into it since and no records to be told
    // (as no log at all for an open, its first unit writes into it; with table, one that still has
    // the table's access), or anything else: a log a station may have left, or a file another laid
    // there.
    enum class AtName { Nothing, Kept, Left };
    // tableAccess: see tableAccessOf (file_access.h).
    static AtName lookAt(const std::string& tablePath, const DbFile* table = nullptr,
                         std::optional<files::AccessList>* tableAccess = nullptr);
    // Whether this process opened the log since the table's open (a unit began).
    bool opened() const { return file_.isOpen(); }

private:
    struct File {
        DbFile* file;      // this process's description, open until the unit ends
        std::string name;  // as the record names it: relative to the table
        LogFile kind;
        uint64_t originalSize;
    };
    // Kept bytes lie in kept_, one after the other: a unit of many records keeps each without an
    // allocation of its own.
    struct Entry {
        int file;
        uint64_t offset;
        size_t at;
        size_t length;
    };
    struct Piece {
        int file;
        uint64_t offset;
        std::string_view bytes;
    };
    struct Header {
        uint64_t salt = 0;
        uint32_t baseTag = 0;
        uint32_t identity = 0;
        uint64_t run = 0;
        bool previous = false;  // of a format before: no record of this one may follow its records
        bool named = true;      // its records name their writers
        bool sessions = false;  // every station that wrote a unit into it registered first
        bool closed = false;    // kept by the last close: no unit since
        std::optional<ToldNote> toBeTold;  // records to be told, their teller
    };
    using Note = std::optional<ToldNote>;
    // This station as a note of records to be told names it: its session lock (not at the last close,
    // which lets go of it before its handler hears), else its teller lock, else its process (teller 0
    // where none can be named).
    ToldNote tellerHere(bool closing = false);
    // A byte of the teller locks, taken exclusively through a description of the table of its own
    // (which outlives the table's close), held while a note names it: every machine that sees the
    // table's locks tells by it whether the teller lives, which only this machine's kernel can tell
    // of a process. Where a reader's lock covers every byte tried (a tool's read lock on the whole
    // table), a byte of the log's own span, through a description of the log open now, which holds the
    // note. False where none can be taken (readers' locks over them all, files this station may not
    // write).
    bool takeTellerLock();
    void releaseTellerLock();
    // The log file open on log, as a note naming a teller lock in it names it: a hash of its device and
    // inode, never 0.
    static uint64_t logWhere(const DbFile& log);
    // Whether note names this station: its session lock, the teller lock it holds, or its process as
    // this station named it.
    bool namesThisStation(const ToldNote& note) const;
    // Under the header lock, of the header h read: the note of records to be told it carries, where
    // it stays (another station's that is alive, or this one's not heard yet). A dead station's is
    // told now, and comes into toTell_.
    Note judgeNote(const Header& h);
    // The note the header written next carries: kept, or this station's with toTell_ and its own
    // note not heard yet (not at the last close, nor without a session lock).
    Note nextNote(Note kept, bool closing);
    // The header of salt carries note now: where it is this station's, its handler is to take it out.
    void keepingNote(uint64_t salt, const Note& note);
    // Where no new header is written: judges the note the log's header carries, and writes it again.
    void settleNote(bool closing);

    DbFile& logFile();
    // Opens the file at the log's name: for writing, else, where it is another user's file this
    // station may not write, for reading (writable_ false), which nothing writes into; false when
    // nothing is there, or another user's file that it may not read either stands there (unreadable_).
    bool openAtName();
    // The name a record gives the file: relative to the table's folder.
    const std::string& recordedName(const DbFile& file, LogFile kind);
    // The folder (device, inode) a path lies in; zeros when it cannot be told.
    static std::pair<dev_t, ino_t> folderOf(const std::string& path);
    // The table's, asked once.
    std::pair<dev_t, ino_t> tableFolder();
    // The header of the log file as it stands; false when there is none that checks out.
    bool readHeader(Header& header);
    static bool readLogHeaderOf(const DbFile& log, Header& header);
    // Starts an empty log of the table `identity` whose records follow the unit `baseTag`, its
    // registry empty, or (registered) naming this station's session alone; with replace, a new file
    // in place of the one at the name, which is not written into. read: the header as its caller read
    // it under the same hold of the header lock (none: none that checks out), else read here. With
    // closing, the header of a log the last close keeps (kClosed), its records zeroed or cut.
    void writeHeader(uint32_t baseTag, uint32_t identity, bool durable, bool replace = false,
                     bool registered = false, const std::optional<Header>* read = nullptr,
                     bool closing = false);
    // Under the header lock, before this station's first unit in the log of header_: its entry in
    // the registry (or the overflow mark, where none is free).
    void registerSession();
    // Puts a new log holding header (synced when durable), made beside it with the table's access,
    // in place of whatever stands at the log's name, and keeps it open.
    // With named, a file the teller named by its process can take its teller lock in: named gets
    // the new file before it has the log's name, and answers the header to write instead.
    void startAnew(const std::string& header, bool durable,
                   const std::function<std::string(const DbFile&)>& named = nullptr);
    // Where note names this station by its process (readers' locks over every teller byte of the
    // table and of the log open now): its teller lock in fresh, a new file no lock of theirs covers
    // yet, into note; false where none could be taken.
    bool takeTellerLockIn(const DbFile& fresh, ToldNote& note);
    // Notes what each of the unit's table ranges held before it (from the kept bytes) into found_,
    // one a range of after_, for the replay to tell another program's write from a lost one.
    void noteFound();
    // Before a record that ends at recordEnd is written: how many zeros after it make the file reach
    // past it (writeZeros writes them, or the record's own write).
    uint64_t growAhead(uint64_t recordEnd);
    void writeZeros(uint64_t from, uint64_t length);
    // Reads the log's records after the last one read, through the table's last unit, into
    // loggedTableBytes_; false when the log does not hold them all.
    bool readLoggedTableBytes(const TableUnits& table);
    // The log holds nothing since its checkpoint (of salt): nothing of the table is logged.
    void startLoggedTableBytes(uint64_t salt, uint32_t baseTag);
    // The table's layout (where each value of a record lies), read once it is needed.
    const RecordValues& tableValues();

    DbFile* table_;  // the table's description, its owner's
    std::string tablePath_;
    std::string path_;
    std::vector<File> files_;
    KnownFiles names_;  // paths as given, as the records name them
    size_t nameHint_ = 0;  // where the search for the next file's name begins (recordedName)
    std::optional<std::pair<dev_t, ino_t>> tableFolder_;  // see tableFolder
    std::vector<Piece> after_;
    std::vector<Entry> before_;
    std::vector<FoundBefore> found_;  // their bytes lie in kept_
    std::string kept_;
    // The buffer the last unit's record was made in, kept for the next one and read into by the
    // checkpoint: memory the process touched already (keepRecordBuffer drops a large one).
    std::string record_;
    void keepRecordBuffer();
    std::string_view keptBytes(const Entry& e) const {
        return std::string_view(kept_).substr(e.at, e.length);
    }
    std::vector<DbFile*> direct_;  // files written directly by the unit, to flush before its record
    Header header_;
    uint32_t tag_ = 0;         // the unit's
    uint64_t recordSum_ = 0;   // the checksum of its record's header
    uint32_t at_ = 0;          // the position of the unit's record
    uint64_t end_ = 0;         // where the log's records end
    bool recorded_ = false;    // the unit's record is in the log file
    DbFile file_;              // opened (created) at the first unit
    bool made_ = false;        // file_ is a file this process made for the log, not one found there
    bool justMade_ = false;    // ... and made just now: nothing written into it yet
    bool reopened_ = false;    // the unit's header took the mark of the last close away
    bool writable_ = true;     // file_ is open for writing: not another user's file it may not write
    bool unreadable_ = false;  // another user's file this station may not read stands at the name
    // A description of every file but the table this process's units wrote more than a binding into
    // since the last checkpoint, by the file (device, inode): the checkpoint flushes through them and
    // opens nothing again by its name.
    std::map<std::pair<uint64_t, uint64_t>, DbFile> written_;
    uint64_t size_ = 0;        // of the log file, as this process last saw it
    int checkpointError_ = 0;  // a checkpoint's flush failed: later ones must not pass for good
    uint64_t session_ = 0;     // this station's session lock
    uint32_t toTell_ = 0;      // records told in this hold of the header lock (toldNow)
    // The log whose header's note last named this station (0: none); a note naming its session lock
    // is this station's only while it is not 0 (else one of a dead station that held the lock before).
    uint64_t noteSalt_ = 0;
    bool noteHeard_ = false;  // and its handler heard the records since
    std::shared_ptr<std::function<void()>> whenHeard_;
    // This station's process, as its last note of records to be told named it (none: it named none).
    std::optional<ToldNote> processNamed_;
    // The teller lock this station holds (takeTellerLock), and the description holding it; of one in
    // the log, the log file it is in (logWhere; 0: one in the table).
    uint64_t tellerAt_ = 0;
    uint64_t tellerWhere_ = 0;
    std::shared_ptr<DbFile> tellerFile_;
    // The header writeHeader writes goes into a new file at the log's name: no teller lock of the
    // log open now names this station in it.
    bool headerAnew_ = false;
    uint64_t registeredSalt_ = 0;  // the log whose registry names this station (0: none)
    // The place of its note of the units it finished in that registry (none: it found no place).
    std::optional<uint32_t> notePlace_;
    // Where leave() took the entry out, and the salt of the log it stood in.
    std::optional<std::pair<uint32_t, uint64_t>> leftPlace_;
    uint64_t ownSalt_ = 0;     // the salt of the log the units this process wrote are in
    uint32_t ownUnits_ = 0;    // how many of them since that log's checkpoint
    // The table's bytes the log's units wrote, as far as this process has read the log: through unit
    // readTag_, whose record ends at readEnd_, of the log of salt readSalt_.
    ByteRanges loggedTableBytes_;
    // Of those, the values units of this machine's run changed, each whole (changedInThisRun).
    ByteRanges changedHere_;
    std::optional<RecordValues> values_;
    bool read_ = false;
    uint64_t readSalt_ = 0;
    uint32_t readTag_ = 0;
    uint64_t readEnd_ = 0;
};

}  // namespace host::db
