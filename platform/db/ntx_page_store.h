#pragma once
// The page layer under NtxIndex: the file, its header, a cache of its pages, and the sharing
// protocol with other processes. Used by the index's B-tree code only.
//
// Every read of a page from the file happens under a lock on the index's write-lock byte (shared
// for readers, exclusive for writers), so the pages cached at one version are a consistent
// picture of the tree. A reader with everything cached takes no lock at all: it compares the
// version in the mapped header with the one its pages belong to.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/error.h"
#include "platform/db/collation.h"
#include "platform/db/db_file.h"
#include "platform/db/file_facts.h"
#include "platform/db/index_binding.h"
#include "platform/db/index_memory.h"
#include "platform/db/ntx_format.h"
#include "platform/db/ntx_index.h"
#include "platform/db/ntx_page_arena.h"
#include "platform/db/ntx_page_table.h"
#include "platform/db/prefetch.h"
#include "platform/db/unit_log.h"

namespace host::db {

// Thrown by page() when reading a missing page shows that another process changed the file since
// the cached pages were read; the operation starts again on fresh pages.
struct NtxRestart {};

class NtxPageStore : public KeptWithIndex {
public:
    struct Layout {
        int keyLength = 0;
        int itemSize = 0;
        int maxKeys = 0;
        int halfPage = 0;
        int decimals = 0;
        bool unique = false;
        std::string expression;

        friend bool operator==(const Layout&, const Layout&) = default;
    };

    // Writes an empty index into file, which is empty.
    static std::unique_ptr<NtxPageStore> create(DbFile file, const NtxOptions& options);
    static std::unique_ptr<NtxPageStore> open(const std::string& path, bool readOnly, Collation collation);
    // Before a new index is put in place of the one at path: the old file, to retire once the new one
    // is there; not open when there is none, or this process may not write it.
    static DbFile openToRetire(const std::string& path) noexcept;
    // After a new index was put in place of old: moves the old file's version and change count, so
    // that every station that still has it open goes to its lock before it uses a page again, and
    // finds there that it was replaced (followReplacement). Best effort: a station that writes checks
    // the file's name anyway.
    static void retire(DbFile& old) noexcept;
    // The same on a file already opened.
    static std::unique_ptr<NtxPageStore> open(DbFile file, Collation collation);
    // The same for a check right after the open: the lock is taken before the header is read and held
    // until the end of the first read operation (the write lock: on, for holdWriteLock next), and the
    // first headBytes of the file are read with the header and kept meanwhile (headUnderLock), so the
    // check reads none of them again.
    static std::unique_ptr<NtxPageStore> openLocked(DbFile file, Collation collation, size_t headBytes,
                                                    CheckLock lock);
    ~NtxPageStore();

    const Layout& layout() const { return layout_; }
    const CollationTable& collation() const { return *collation_; }
    // Keys in another code page than 850 (the index of such a table) are ordered by its letters.
    void setCollation(const CollationTable& collation) { collation_ = &collation; }
    const std::string& path() const { return file_.path(); }
    bool readOnly() const { return file_.readOnly(); }
    // How many files put in place of the one opened this store took up (followReplacement).
    uint32_t filesTakenUp() const { return filesTakenUp_; }

    uint32_t root() const { return root_; }
    void setRoot(uint32_t offset) {
        root_ = offset;
        headerChanged_ = true;
    }

    // A page of the tree, checked on first use; throws host::Error (gen::kCorruption) on a bad page.
    // May throw NtxRestart inside a read operation.
    NtxPage& page(uint32_t offset);
    // The page when it is cached and checked, else null; never reads, locks or throws.
    const NtxPage* cached(uint32_t offset) const {
        const NtxPage* p = cache_.find(offset / ntx::kPageSize);
        return p && p->checked ? p : nullptr;
    }
    // Asks the processor for every line of the page when it is cached: a search's probes into it,
    // each found through the one before, then wait for memory once instead of one after another.
    // Never reads, locks or throws.
    void prefetchCached(uint32_t offset) const {
        if (const NtxPage* p = cache_.find(offset / ntx::kPageSize))
            for (size_t at = 0; at < sizeof(NtxPage); at += alignof(NtxPage))
                prefetchForRead(reinterpret_cast<uintptr_t>(p) + at);
    }
    // The bytes of any page, unchecked (free pages, the structural check).
    const char* rawPage(uint32_t offset);
    // A page the quick check read under the lock it holds, taken into the cache for the operations
    // that follow (the area's first move after the open), checked on first use as a page read then
    // is; nothing where the page is cached already.
    void keepRead(uint32_t offset, const char* data);
    // What is wrong with the bytes for the checks every page of the tree must pass before its items
    // are used; empty when nothing.
    std::string pageFault(const char* data, uint32_t offset) const;
    // Where two of the page's item offsets (all of them, the free ones too) name items that overlap:
    // the next key filed into the page goes into the item of the first free offset, over a key
    // another offset still names. Empty when none.
    std::string slotFault(const char* data, uint32_t offset) const;
    // Damage (refused from then on, see damaged) when the keys of the page's bytes are not in this
    // station's order.
    void checkKeyOrder(const char* data, uint32_t offset);
    // The file's first bytes as openLocked read them, up to the end of the first read operation;
    // else empty.
    std::string_view headUnderLock() const { return head_; }
    // The same page, marked as changed (only inside a write operation).
    NtxPage& writable(uint32_t offset);
    // Inside a unit: keeps what the page holds before its first change.
    void keepPreImage(const NtxPage& page);
    // A new empty page, from the free list or the end of the file.
    NtxPage& allocate();
    // Puts a page no longer in the tree on the free list.
    void release(uint32_t offset);

    // Bumped whenever cached pages change or are dropped; positions remembered at one generation
    // are valid only at that generation.
    uint64_t generation() const { return generation_; }

    // Runs a read operation: fresh pages when another process changed the file, restarts on
    // NtxRestart.
    template <class F>
    auto read(F&& operation) {
        // Nested operations belong to the outer one, which alone may start again.
        if (readDepth_ > 0 || writeDepth_ > 0)
            return operation();
        beginRead();
        for (;;) {
            try {
                auto result = operation();
                endRead();
                return result;
            } catch (const NtxRestart&) {
                continue;
            } catch (...) {
                endRead();
                throw;
            }
        }
    }

    // Runs a change under the write lock; writes the changed pages and the header at the end of
    // the outermost change or update batch. On failure the cached pages are dropped.
    // Runs a read operation under the shared lock even when every page it needs is cached, so that
    // no writer changes the file meanwhile.
    template <class F>
    auto readLocked(F&& operation) {
        if (lock_ != LockState::None)
            return read(std::forward<F>(operation));
        refuseIfRefused();
        lockShared();
        try {
            if (waitedForUnfinishedUnit())
                lockShared();
            reloadState();
        } catch (...) {
            unlock();
            tellBuildAgain();
            throw;
        }
        return read([&] {
            struct Release {
                NtxPageStore& store;
                ~Release() { store.unlock(); }
            } release{*this};
            return operation();
        });
    }

    template <class F>
    auto write(F&& operation) {
        beginWrite();
        try {
            auto result = operation();
            endWrite();
            return result;
        } catch (...) {
            abortWrite();
            throw;
        }
    }

    void beginUpdate();
    void endUpdate();

    // What tells one state of the file's header from another: version and change count, identity and
    // stamp (ntx_format.h).
    struct HeaderMark {
        uint64_t counts = 0;    // change count << 16 | version
        uint64_t identity = 0;  // stamp << 32 | identity
        uint32_t changes() const { return uint32_t(counts >> 16); }
        // The identity when the stamp fits (ntx::ownIdentity), else 0.
        uint32_t own() const;
        friend bool operator==(const HeaderMark&, const HeaderMark&) = default;
    };
    static HeaderMark markOf(const char* header);

    // Set by the work area: whether a unit of the table is unfinished, and the wait for it to be
    // finished or completed. A reader that is about to read pages from the file asks, holding the
    // shared lock: a writer killed while it wrote this index's pages has left them half written, and
    // the station completing its unit may already hold the header lock and wait for this one. So the
    // reader lets go, waits for the unit (completing it when nobody does) and starts again.
    struct UnfinishedUnitHook {
        std::function<bool()> found;
        std::function<void()> recover;
    };
    void setUnfinishedUnitHook(UnfinishedUnitHook hook) { unfinished_ = std::move(hook); }
    // How many records the table counts now (read under this index's lock, every writer of the index
    // holds its lock until the table counts what it wrote): a file put in place of this one is taken
    // up only with a key for each of them.
    void setRecordCountHook(std::function<uint32_t()> count) { recordCount_ = std::move(count); }
    // Called once, with no lock of the index held any more, after the index was found damaged (any
    // fault damaged() latches, found by this store or told by its owner through unfit) or a file put
    // in its place was refused as one that does not fit the table (followReplacement): to note the
    // index to be built again, given the refusal's OS code (ESTALE: another program's write). Must
    // not throw.
    void setBuildAgainHook(std::function<void(int osCode)> note) { buildAgainHook_ = std::move(note); }
    // The key the table's record gives (its bytes as the index holds them): a file put in place of
    // this one is taken up only when each key is its record's.
    void setRecordKeyHook(std::function<void(uint32_t recno, std::string& key)> keyOf) {
        recordKey_ = std::move(keyOf);
    }
    // How the table's header stands (index_binding.h), read without a lock: an index whose header
    // this engine wrote is used only while it holds the table's last state. Found otherwise (an older
    // copy written back, the table written without it), it is refused like a file another program
    // wrote in place, and noted to be built again.
    void setTableMarkHook(std::function<TableMark()> mark) { tableMark_ = std::move(mark); }
    // The same as the caller's move read it at its start, for a read without a lock (beginRead): the
    // move looks at the table's header once for all it asks of it. Where none is set, tableMark.
    void setTableMarkInMoveHook(std::function<TableMark()> mark) { tableMarkInMove_ = std::move(mark); }

    // Inside a unit of the table, under its header lock and after logUnit: the unit's binding
    // (table, tag and mark; the mark before it is the file's; a mark 0: the file's marks kept, for a
    // unit that is not synced, and so for a unit that changes no key of this index) goes to the log
    // and, with
    // writeBinding, into the file. A file of this engine's that did not hold the table's state before
    // the unit (before: its header then) is refused and noted instead: the unit fails when it changes
    // the index (logUnit logged it), and leaves it out otherwise. A file another program wrote last is
    // bound by the unit that takes it up, else left as it is.
    void bindUnit(UnitLog& log, IndexBinding binding, const TableMark& before);
    void writeBinding();
    // writeBinding where the unit changes no key of the file, its marks kept: a binding a crash may
    // keep without the log's record, which the caller may therefore write before the record's flush.
    // Answers whether it wrote one: then the unit's last write into the file.
    bool writeBindingAhead();
    // Gives a file being built the binding, before its sync.
    void bind(const IndexBinding& binding);
    // Whether the file, as it holds its header now, is this engine's and bound to the table of `table`
    // at an older tag than the table's: a station wrote the table without it, an older copy was put
    // back, or a crash of the machine took back a binding that no checkpoint flushed.
    bool lagsBehind(const TableMark& table);
    // The file, behind its table in tag alone and compared with it under the table's header lock
    // (its keys fit): given the table's tag, its marks kept, with one store as a unit's binding.
    void catchUp(const TableMark& table);
    // What holds this index, just opened (or afresh, read from the file now: under the table's
    // header lock), from the table's last state, the table's header read as before ahead of its own
    // and as after behind it (tableStateFault); empty for a header another program wrote.
    std::string tableStateFault(const TableMark& before, const TableMark& after, bool afresh);
    // The look of tableStateFault stands for the first read after it only while nothing can have
    // come between: once the opener's own first move is done, the next read looks at the table again.
    void endOpeningLook() { tableStateSeen_ = false; }

    // Told when another file is taken up in place of this one (followReplacement), with its facts as
    // the walk that found it fitting the table began: to watch its writes and know it fits.
    void setTakeUpHook(std::function<void(DbFile& file, const FileFacts& walked)> hook) {
        takeUpHook_ = std::move(hook);
    }
    // The whole tree compared with its table in one pass, right after the open (the check lock
    // held: no writer of the index between its records and its keys): keys in this station's order,
    // each the key its record gives (the record key hook), each record once, as many keys as the
    // table counts records (a unique index: as its records give keys). Empty when it fits, else the
    // first fault found.
    std::string tableFault(uint32_t records);

    // A change unit of the table (docs/database-files.md, "Change units"): the lock is taken shared
    // and held, changes stay in memory with what their pages held before, logUnit takes the lock
    // exclusively and gives the table's log the changed pages and header (and what they held),
    // writeUnit writes them, endUnit releases the lock. abortUnit drops the cached pages and releases the
    // lock, whatever happened.
    void beginUnit();
    void logUnit(UnitLog& log);
    void writeUnit();
    void endUnit();
    void abortUnit();
    // See NtxIndex::holdWriteLock.
    void holdWriteLock(bool on);

    // Replaces the whole tree by pages written in order from the first page after the header
    // (bulk build). Inside a write operation; pages are handed over one by one, in file order.
    void truncateTree();
    uint32_t appendPageRaw(const char* data);
    void finishAppend();

    // Asks the system to read the page into its cache in the background, when it is not cached here.
    void prefetch(uint32_t offset);

    void sync();
    DbFile& file() { return file_; }

    // Raw file size and page reads for the structural check (no caching, no checks).
    uint64_t fileSize() const { return file_.size(); }
    uint32_t freeList() const { return freeList_; }

    // Damage found in the file (what it is): every later operation is refused with the same error
    // (gen::kCorruption) until the index is opened again, and the index is noted to be built again
    // (setBuildAgainHook) once no lock of it is held. Throws that error.
    [[noreturn]] void damaged(const std::string& what);
    // The same for what the index's owner found (a key that does not fit its record, a key to change
    // that is not there): refused and noted, without a throw; the owner tells the caller.
    void unfit(const std::string& what, int osCode = 0);
    // What is wrong with an index file of size bytes for its length alone; empty when nothing.
    static std::string lengthFault(uint64_t size);

private:
    NtxPageStore(DbFile file, Collation collation);

    void readHeader();
    // The layout a header's bytes give; throws host::Error (gen::kCorruption, or gen::kUnsupported
    // for a descending or conditional index) when they give none this engine serves.
    Layout layoutOf(const char* header) const;
    // Takes the layout and the header state from the header's bytes.
    void takeHeader(const char* header);
    // Takes root, free list and version from the header's bytes; drops the cached pages.
    void adoptHeader(const char* header);
    // Maps the file read-only with room to grow; pages past the mapped length map again.
    void mapFile();
    // The header's mark, from the mapped header; with its binding into binding, when given.
    HeaderMark mappedMark(IndexBinding* binding = nullptr);
    // Whether the binding read from the header, which carries the cached state's mark, holds the
    // table's last state, as far as one look at the table's header tells (a unit completed between
    // the two looks sends the caller to the lock, where reloadState tells for sure). The first look
    // after the open's own (tableStateFault) is that one.
    // inMove: without the index's lock, at the start of a read (beginRead): the look of the caller's
    // move serves.
    bool holdsTableState(const IndexBinding& binding, bool inMove = false);
    // Under the index's lock, the header read afresh as h, the table's header read as before ahead of
    // it: why it does not hold the table's last state, or empty. A unit unfinished meanwhile (a
    // writing again of the log's units puts older tags in place on its way) is waited for once it
    // comes to that, and the header read again.
    std::string lockedTableStateFault(char* h);
    // Whether the header read from the file (h) is not the file this station knew: another program
    // wrote it in place since (built it again, changed a key, put an older copy over it).
    bool writtenInPlaceByAnother(const char* h) const;
    void reloadState();
    // Under the lock the caller holds (or none): when the path no longer names this description's
    // file (another station built the index again, another program renamed a rebuilt one into
    // place), the old file is retired and the file now at the path taken up, opened and checked as
    // every file the engine writes, under a lock of the same kind: its header is read, the cached
    // pages dropped, and true answered. False, asking nothing but the path's inode, when the file is
    // still this one. A name leading nowhere, or to an index of another key expression or layout,
    // throws host::Error (read error, ESTALE: the table must be opened again), no lock held; a
    // damaged header the damage error. Only a file this station can tell fits is taken up: one with
    // keys in another order (built under another collation), descending or with a condition, is
    // refused the same way, and the refusal holds for every later operation until the table is
    // opened again.
    bool followReplacement();
    // The first fault of the tree in file (whose header is h, of this store's layout) walked in key
    // order: a page that is no page of the layout, or keys out of this station's order; else empty,
    // and keys holds how many keys the tree holds. With a record count (not null) and the record key
    // hook, a key that is not its record's too (of a record past the count: any key).
    // A unique index holds no key twice.
    std::string orderFault(const DbFile& file, const char* h, uint64_t& keys, const uint32_t* records) const;
    // The fault of a tree of keys entries (its order walked, each key its record's) over a table of
    // records: as many keys as records, or, in a unique index, as the records give keys (one entry
    // a key, so that each record's key is there); empty when it fits.
    std::string countFault(uint64_t keys, uint32_t records) const;
    // The file's mapping given up (a file taken up in its place is mapped afresh).
    void unmap();
    void dropCache();
    // Notes a miss that brought the pages from first up to end into the cache.
    void noteMiss(uint32_t first, uint32_t end);
    // Whether the cache has grown past kWalkPages mostly by misses close to each other in the file
    // (a walk through the index), none of its pages changed: a walk passes each page once, and fresh
    // memory for every page costs more than reading one again on the rare return.
    bool walkOutgrewCache() const;
    NtxPage* loadPage(uint32_t offset);
    // The page's cache entry, with a page from the arena when it had none.
    NtxPage& takeSlot(uint32_t n);
    // Reads page n alone with a read call into the cache.
    NtxPage* readPage(uint32_t n);
    // Reads pages with a read call: the page, and its neighbours when reading ahead.
    void readPages(uint32_t first);
    // Copies the pages of the aligned run of count pages that holds page n, those not cached, from
    // the mapping; false when the mapped pages are gone (the file shrank).
    bool copyPages(uint32_t n, uint32_t count);
    void checkPage(NtxPage& page);

    void beginRead();
    void endRead();
    void beginWrite();
    void endWrite();
    void abortWrite();
    void flush();
    // The changed pages, new ones first (flush and writeUnit).
    void writePages();
    // In logUnit: writes the unit's new pages past the file's old end at once when they are many.
    void writeNewPagesDirectly(UnitLog& log);
    // Whether the next flush writes the header: not while the write lock is held between changes
    // and neither root nor free list moved, as no reader can look before the hold ends.
    bool headerDue() const { return !holding_ || headerChanged_ || moveVersion_; }
    // Moves version and change count in header_ (and mark_), with root and free list; gives a header
    // this engine did not write last an identity.
    void advanceHeader();
    // Before the first unit that writes a header another program wrote (or an engine before this
    // one): gives the file an identity, moves version and change count on and writes the header
    // durably.
    void takeUp();
    void lockShared();
    void lockExclusive();
    // Serves as the shared lock without taking it: see CheckLock::Lease.
    void lockUnderLease();
    void unlock();

    enum class LockState { None, Shared, Exclusive };

    DbFile file_;
    const CollationTable* collation_;
    // Why every later operation is refused, until the table is opened again: damage found in the
    // file, or a file at the index's name this station did not take up. The first refusal holds.
    std::optional<Error> refusal_;
    void refuseIfRefused() const;
    // Keeps the first refusal, and whether it notes the index to be built again.
    void latch(Error error, bool buildAgain);
    // latch, then throws the refusal kept.
    [[noreturn]] void refuse(Error error, bool buildAgain);
    // The refusal of a file that does not hold the table's last state, for the reason fault.
    Error notTheTablesState(const std::string& fault) const;
    // A note that the index is to be built again is due (buildAgainHook_).
    bool buildAgainDue_ = false;
    std::function<void(int osCode)> buildAgainHook_;
    std::function<void(uint32_t, std::string&)> recordKey_;
    // Calls the hook once the operation that found the fault holds no lock of the index any more.
    void tellBuildAgain();
    std::function<uint32_t()> recordCount_;
    std::function<TableMark()> tableMark_;
    std::function<TableMark()> tableMarkInMove_;
    std::function<void(DbFile&, const FileFacts&)> takeUpHook_;
    bool tableStateSeen_ = false;  // by the open, for the first look after it (holdsTableState)
    // The binding a unit gives the file (bindUnit), written by writeBinding; the number of the file
    // in the unit's log record once logUnit or bindUnit gave it one.
    char binding_[ntx::kBindingSize] = {};
    bool bindingDue_ = false;
    bool bindingAhead_ = false;  // the binding due is one writeBindingAhead may write
    std::optional<HeaderMark> stillNamedAt_;  // the header a unit last found the file at its name with
    uint32_t filesTakenUp_ = 0;
    int unitLogFile_ = -1;
    Layout layout_;
    // The item offsets of a page whose items lie in slot order, as many as the layout has. Sized for
    // the most a layout can have (the layout's check keeps an offset and an item of at least the
    // shortest key within a page for each), not for a page: every index of a table is opened at once,
    // and on a fresh heap each page of memory its store takes costs a fault (tens of microseconds on a
    // virtual machine).
    static constexpr size_t kMostItems = (ntx::kPageSize - ntx::kOffsetsAt) /
                                         (2 + ntx::kMinKeyLength + ntx::kItemOverhead);
    char slotOrder_[2 * kMostItems] = {};
    uint16_t signature_ = ntx::kSignature;
    const char* map_ = nullptr;  // the file, mapped; null when not (yet) mapped
    char* writable_ = nullptr;   // the same mapping where the file is open for writing: the binding's store
    uint64_t mapLength_ = 0;
    bool mapTried_ = false;
    int unmappedBindings_ = 0;      // units that bound the file before the mapping (bindUnit)
    int unmappedReads_ = 0;         // pages read by calls before the mapping (kReadsBeforeMapping)
    int unmappedVersionReads_ = 0;  // versions read so (kVersionReadsBeforeMapping)

    // Header state the cached pages belong to.
    HeaderMark mark_;
    // The header as the file held it last to this station's knowledge: read from it, or written into
    // it (mark_ runs ahead of it while a change is being made).
    HeaderMark known_;
    char header_[ntx::kChangeCountAt + 4] = {};  // the header as last read or written, up to the change count
    bool stale_ = false;                         // the header must be read again before the next use
    // See headUnderLock; given back at the end of the first read operation.
    std::basic_string<char, std::char_traits<char>, IndexMemoryAllocator<char>> head_;
    uint32_t root_ = 0;
    uint32_t freeList_ = 0;
    uint64_t fileEnd_ = 0;
    bool headerTaken_ = false;  // once: the first takes the size the open's check saw
    bool endFromOpen_ = false;  // fileEnd_ is that size, which the file may have outgrown
    bool headerChanged_ = false;  // root or free list moved since the last flush

    NtxPageArena arena_;
    NtxPageTable cache_;
    uint32_t lastMissed_ = 0;  // the last page the last noted miss brought in
    // One bit for each of the last 32 operations that missed: whether its first miss lay close to
    // the one before.
    uint32_t missesClose_ = 0;
    bool missedInRead_ = false;     // the read operation under way has missed a page
    std::vector<char> readBuffer_;  // a miss's read-ahead
    std::vector<uint32_t> dirty_;
    uint64_t generation_ = 1;

    LockState lock_ = LockState::None;
    bool lockByLease_ = false;  // the shared lock is the table's lease's (lockUnderLease)
    int readDepth_ = 0;
    int writeDepth_ = 0;
    int updateDepth_ = 0;
    bool holding_ = false;  // the write lock stays between changes (holdWriteLock)
    bool updateFailed_ = false;
    bool moveVersion_ = false;  // the next flush moves the version, also while holding (holdWriteLock)

    UnfinishedUnitHook unfinished_;
    // Under the shared lock: when a unit of the table is unfinished, releases the lock and waits for
    // it; answers whether it did.
    bool waitedForUnfinishedUnit();
    bool unit_ = false;
    bool unitHeader_ = false;  // logUnit advanced the header: writeUnit writes it
    uint64_t unitSize_ = 0;    // the file's size when the unit began
    std::vector<std::pair<uint32_t, std::string>> preImages_;  // pages changed by the unit, as they were

    // Bulk build output, written in large runs.
    std::string appendBuffer_;
    uint64_t appendStart_ = 0;
};

}  // namespace host::db
