#pragma once
// One NTX index file: a B-tree of fixed-length keys, each with a record number, ordered by the
// collation and, among equal keys, by record number. Several processes may share the file; the
// index serves pages from memory and notices other processes' changes by the header's version.
//
// Not thread-safe: one NtxIndex belongs to one thread at a time (the database engine runs in the
// GUI thread). Two NtxIndex objects on one file, in one process or in two, share it like two
// processes do.
//
// Failures throw host::Error: I/O failures carry the OS code, a damaged or foreign file names the
// file and what is wrong with it (gen::kCorruption, db_error.h). After a failed write the in-memory pages are
// dropped, so the next call sees what the file holds.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/settings.h"
#include "platform/db/db_file.h"
#include "platform/db/file_facts.h"
#include "platform/db/index_binding.h"
#include "platform/db/index_memory.h"
#include "platform/db/ntx_build_keys.h"

namespace host::db {

class DbFile;
class UnitLog;
class NtxPageStore;
class NtxTree;

struct IndexEntry {
    std::string key;  // exactly keyLength() bytes
    uint32_t recno = 0;

    friend bool operator==(const IndexEntry&, const IndexEntry&) = default;
};

// The lock an index opened for its check (openForCheck) keeps: the shared lock up to the end of the
// check, or the write lock for holdWriteLock(true) next (the index of a table opened exclusively).
// Lease: none taken in the kernel, the check's reads served as under the shared lock, while the
// table's sole-opener lease keeps every station that could write the index out; the caller looks
// after the check whether the lease held throughout, and reads again under the shared lock where not.
enum class CheckLock { Shared, Write, Lease };

struct NtxOptions {
    std::string keyExpression;  // stored as text, at most 255 bytes
    int keyLength = 0;          // 1 to 250 bytes
    int decimals = 0;           // of a numeric key, stored for other tools
    bool unique = false;
    Collation collation = Collation::German;
    const CodePage* codePage = &CodePage::cp850();  // of the table's text, which the keys are
};

class NtxIndex : public KeptWithIndex {
public:
    // Creates (or truncates) the file as an empty index, not yet synced: a new index is built into
    // a file of its own and synced once, filled, before it takes its name.
    static std::unique_ptr<NtxIndex> create(const std::string& path, const NtxOptions& options);
    // The same into a file already made, empty.
    static std::unique_ptr<NtxIndex> create(DbFile file, const NtxOptions& options);
    // Opens an existing index; the collation is the process's setting, as the file does not say.
    // Throws host::Error on a missing, damaged or foreign file.
    static std::unique_ptr<NtxIndex> open(const std::string& path, bool readOnly,
                                          Collation collation = settings::collation());
    // The same on a file already opened (read-only when it was opened so).
    static std::unique_ptr<NtxIndex> open(DbFile file, Collation collation = settings::collation());
    // The same for quickCheck next: the lock is taken before the header is read and held to the end
    // of the first operation (the write lock: on), which reads none of what the open read again. Call
    // quickCheck next, or close the index soon: other stations' writers wait meanwhile.
    static std::unique_ptr<NtxIndex> openForCheck(DbFile file, CheckLock lock,
                                                  Collation collation = settings::collation());

    ~NtxIndex();
    NtxIndex(const NtxIndex&) = delete;
    NtxIndex& operator=(const NtxIndex&) = delete;

    // Fills an empty index with the entries (any order; keys of keyLength() bytes) in one pass:
    // sorts them, then writes full pages bottom-up. Much faster than inserting one by one.
    // A unique index keeps the first record of each key. Throws when the index is not empty.
    void build(std::vector<IndexEntry> entries);
    // The same for keys gathered in one block (of this index's key length).
    void build(NtxBuildKeys keys);

    // Adds an entry. A unique index that already holds the key keeps it and answers false.
    // A key of the wrong length is cut or blank-padded.
    bool insert(std::string_view key, uint32_t recno);
    // Inside a unit: adds the entry with the others added so, in key order, before the next use of
    // the index (any read or change) or at logUnit; into an empty index as one bulk build. For
    // the keys of appended records: a unique index keeps the lowest record number of a key, as
    // inserting them one by one in the order of their records does. Outside a unit: insert.
    void insertInUnit(std::string_view key, uint32_t recno);
    // Removes the entry; false when it is not there.
    bool erase(std::string_view key, uint32_t recno);
    // Whether an entry of the key is there, of any record.
    bool holdsKey(std::string_view key);
    // Files the record under its new key in place of its old one. The old entry not there is damage
    // (host::Error, gen::kCorruption; see unfit): the index does not hold what its table does (an
    // older copy written back over it, a record changed by another program), and the new key would
    // be the record's second; in a unique index only where no record has the old key filed.
    void changeKey(std::string_view oldKey, std::string_view newKey, uint32_t recno);

    // Walks in key order. next/prev take any entry (also one no longer in the index) and answer
    // the neighbouring entry in the order, or nothing at the end.
    std::optional<IndexEntry> first();
    std::optional<IndexEntry> last();
    std::optional<IndexEntry> next(const IndexEntry& entry);
    std::optional<IndexEntry> prev(const IndexEntry& entry);
    // Moves the entry to its neighbour in the order (forward: the next one), in place: a walk's key
    // keeps its memory from one step to the next. False at the end; the entry then holds the given
    // one (its key fitted to the key length).
    bool step(IndexEntry& entry, bool forward);

    // A key shorter than keyLength() matches every key that begins with it; a longer one is cut.
    // Exact: the first matching entry or nothing. Soft: the first entry not less than the key
    // (by its leading bytes), or nothing past the last entry.
    std::optional<IndexEntry> seek(std::string_view key, bool soft);
    // The same into `entry`, whose key keeps its memory from one seek to the next (a work area's
    // seeks); false when nothing is found, `entry` unchanged.
    bool seek(std::string_view key, bool soft, IndexEntry& entry);

    // The record number of the entry `ahead` places after the one last answered by a walk or seek,
    // when it is at hand without reading (in the same leaf page); 0 otherwise. A hint only: another
    // process may have changed the index.
    uint32_t followingRecno(int ahead) const;

    // 1-based position of the entry in the order; 0 when it is not in the index.
    uint32_t keyNo(const IndexEntry& entry);
    uint32_t count();

    const std::string& keyExpression() const { return keyExpression_; }
    int keyLength() const { return keyLength_; }
    int decimals() const { return decimals_; }
    bool unique() const { return unique_; }
    Collation collation() const;
    // The keys are text of this code page (the table's): the collation orders its letters.
    void useCodePage(const CodePage& codePage);
    // The order of the keys: the collation over the code page in use.
    const CollationTable& keyOrder() const;
    const std::string& path() const;
    // How many files put in place of the one opened (another station's build) the index took up
    // since its open: a reader that went by the old file cannot tell from the new one what it read.
    uint32_t filesTakenUp() const;

    // Holds the file's write lock across many changes and writes the changed pages once, at the
    // outermost endUpdate; a change unit begun while the lock is held joins it. Calls nest. Other
    // processes wait meanwhile. When a change inside failed, the outermost endUpdate writes nothing,
    // lets go of the lock and throws (the pages are read from the file again). It writes even when
    // the caller is unwinding; NtxUpdateScope pairs the two calls.
    void beginUpdate();
    void endUpdate();

    // A change unit of the table this index belongs to (docs/database-files.md, "Change units"):
    // beginUnit takes and holds the lock shared (readers go on; the table's header lock keeps other
    // writers out); inserts and erases then stay in memory until writeUnit, after logUnit has
    // taken the lock exclusively and given the table's log the changed pages. endUnit
    // releases the lock; abortUnit instead after any failure, which also drops the cached pages.
    void beginUnit();
    void logUnit(UnitLog& log);
    void writeUnit();
    void endUnit();
    void abortUnit();

    // How a reader finds a unit of the table unfinished and waits for it (NtxPageStore).
    void setUnfinishedUnitHook(std::function<bool()> found, std::function<void()> recover);
    // How many records the table counts now, for a file put in place of this one (NtxPageStore).
    void setRecordCountHook(std::function<uint32_t()> count);
    // How the table notes this index to be built again when it is found damaged or unfit, or a file
    // put in its place does not fit the table (NtxPageStore), given the refusal's OS code.
    void setBuildAgainHook(std::function<void(int osCode)> note);
    // What the table found wrong with the index (a key its record does not give, a key of record 0, a
    // fault of checkOrders, a file that does not hold the table's last state: osCode ESTALE): every
    // later operation is refused with the damage error saying so, until the index is opened again,
    // and the index is noted to be built again. The caller tells its own caller.
    void unfit(const std::string& what, int osCode = 0);
    // How the table's header stands, read without a lock: the index is used only while it holds the
    // table's last state (NtxPageStore::setTableMarkHook).
    // inMove: the same as the caller's move read it at its start, for reads without the index's lock
    // (NtxPageStore::setTableMarkInMoveHook).
    void setTableMarkHook(std::function<TableMark()> mark, std::function<TableMark()> inMove = {});
    // The binding a unit of the table gives the index, and its write (NtxPageStore::bindUnit).
    void bindUnit(UnitLog& log, const IndexBinding& binding, const TableMark& before);
    void writeBinding();
    bool writeBindingAhead();
    // Gives the index, just built, the binding to its table's state (before its sync).
    void bind(const IndexBinding& binding);
    // Behind its table in tag alone, and brought up to it once its keys were found to fit
    // (NtxPageStore::lagsBehind, catchUp).
    bool lagsBehind(const TableMark& table);
    void catchUp(const TableMark& table);
    // Why the index, just opened (afresh: as the file holds it now, under the table's header lock),
    // does not hold the last state of the table, whose header was read as before and after around
    // it; empty when it does, or when nothing tells (NtxPageStore::tableStateFault).
    std::string tableStateFault(const TableMark& before, const TableMark& after, bool afresh = false);
    // The open's look serves the first read right after it (the area's move to its first record),
    // nothing later: another station's unit may come between (NtxPageStore::endOpeningLook).
    void endOpeningLook();
    // Told when another file is taken up in place of this one (NtxPageStore::setTakeUpHook).
    void setTakeUpHook(std::function<void(DbFile& file, const FileFacts& walked)> hook);
    // The whole index compared with its table of `records` records in one pass, right after
    // openForCheck (NtxPageStore::tableFault); empty when it fits.
    std::string tableFault(uint32_t records);
    // The key the table's record gives, for a file put in place of this one (NtxPageStore).
    void setRecordKeyHook(std::function<void(uint32_t recno, std::string& key)> keyOf);

    // Keeps the file's write lock from one change to the next until called with false (or the index
    // is closed): each change still writes its pages at once, but takes no lock and writes the header
    // only when the root or the free list moved. For an index whose table this process has open
    // exclusively: nobody else changes it, and a reader that tries waits for the end of the hold.
    void holdWriteLock(bool on);

    // Flushes the file to disk when it changed since the last sync.
    void sync();
    // The index file, to flush it together with the table's other files (syncTogether).
    DbFile& file();

    // Structural check of the whole file: key order, page fill, item offsets within the pages,
    // child pointers, equal leaf depth, the free list, no page reached twice. Empty when sound,
    // else a description of the first fault found.
    std::string check();
    // What can be checked of an index for a table of recordCount records by reading the root and the
    // two outer paths (a few pages): the root holds keys when the table has records, the leaves lie
    // at one depth deep enough for every record, and the record numbers met lie within the table.
    // Empty when it found nothing wrong, else a description of the fault.
    // The count is asked for under the index's read lock, which every writer of the index holds
    // until the table's header counts what it wrote: so count and keys agree without waiting for
    // a writer that keeps the table's header lock (a batch under the file lock).
    // keysInOrder: the file is known to be as a station of this data directory last left it, so
    // the order of the keys within these pages is not asked (a page read later shows it all the
    // same, before anything is written into it). keepPages: the pages read are kept for the next
    // operations, the area's first move (checked on first use); else they are not cached.
    std::string quickCheck(const std::function<uint32_t()>& recordCount, bool keysInOrder = false,
                           bool keepPages = false);

private:
    // Takes the key layout from the store's header.
    explicit NtxIndex(std::unique_ptr<NtxPageStore> store);

    std::string fit(std::string_view key) const;
    // Inserts the entries insertInUnit gathered.
    void settle();

    std::unique_ptr<NtxTree> tree_;
    NtxBuildKeys pending_{0};
    bool inUnit_ = false;
    std::string keyExpression_;
    int keyLength_ = 0;
    int decimals_ = 0;
    bool unique_ = false;
};

// beginUpdate in the constructor, endUpdate in the destructor. A failing endUpdate throws from
// the destructor unless an exception is already on its way out (then that one wins).
class NtxUpdateScope {
public:
    explicit NtxUpdateScope(NtxIndex& index);
    ~NtxUpdateScope() noexcept(false);
    NtxUpdateScope(const NtxUpdateScope&) = delete;
    NtxUpdateScope& operator=(const NtxUpdateScope&) = delete;

private:
    NtxIndex& index_;
    int uncaught_;
};

// Test hook: called before each read of a quick check (NtxIndex::quickCheck) beyond the pages read
// with the index's header, with the index's path; empty: none. Tests set it and reset it around a case.
void setCheckReadHook(std::function<void(const std::string& path)> hook);

}  // namespace host::db
