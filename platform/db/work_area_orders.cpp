// The order list of a work area: adding and creating indexes, seeks, key numbers, and the check
// and repair of an index against its table.

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/cp850.h"
#include "platform/core/settings.h"
#include "platform/core/yield_point.h"
#include "platform/db/build_leftovers.h"
#include "platform/db/db_error.h"
#include "platform/db/db_file.h"
#include "platform/db/db_path.h"
#include "platform/db/dbf_format.h"
#include "platform/db/file_access.h"
#include "platform/db/file_facts.h"
#include "platform/db/key_encoding.h"
#include "platform/db/ntx_format.h"
#include "platform/db/ntx_open_prefetch.h"
#include "platform/db/ntx_page_store.h"
#include "platform/db/work_area.h"

namespace host::db {

namespace {

// Records read between two yield points while an index is built.
constexpr uint32_t kYieldEvery = 4096;

// With the table open exclusively nobody else changes its indexes: keeping their write locks
// saves two lock calls and a header write for every key.
bool holdsIndexWriteLocks(const DbfTable& table) {
    return table.exclusive() && !table.readOnly();
}

// Notes the index to be built again, so that no station adds it until createIndex builds it anew.
// The station that found it refuses it anyway: a note that cannot be written (a read-only open, the
// header lock's wait ran out) leaves the others to find the same fault. Refused for another program's
// write, the table was written: every other index is to be compared as well, so that one box and one
// build mend all of them.
void noteToBuildAgain(NtxIndex& index, DbfTable& table, int osCode) {
    if (table.readOnly())
        return;
    if (osCode == ESTALE)
        table.foreignWriteFound();
    try {
        table.noteIndexToBuildAgain(index.path());
    } catch (const std::exception&) {
    }
}

void noteWhenToBuildAgain(NtxIndex& index, DbfTable& table) {
    // The index owns the hook, and a hook of two references is held without an allocation.
    index.setBuildAgainHook([&table, &index](int osCode) { noteToBuildAgain(index, table, osCode); });
}

// The key expression of the index a build replaces (old, opened to retire it) as its maker wrote it,
// where that is an index of the very expression the build is given (letters in any case, blanks
// around it), and whether its maker laid it unique. Another program that built an index unique
// relies on one entry a key; its key expression it reads back as it wrote it.
struct LaidIndex {
    std::string expression;
    bool unique = false;
};
std::optional<LaidIndex> laidIndexOf(const DbFile& old, const std::string& expression) {
    if (!old.isOpen())
        return std::nullopt;
    char h[ntx::kUniqueAt + 1];
    try {
        if (old.readAt(0, {h, sizeof h}) < sizeof h)
            return std::nullopt;
    } catch (const Error&) {
        return std::nullopt;
    }
    uint16_t signature = ntx::get16(h + ntx::kSignatureAt);
    if (signature != ntx::kSignature && signature != ntx::kOldSignature)
        return std::nullopt;
    const char* text = h + ntx::kExpressionAt;
    std::string laid(text, strnlen(text, ntx::kExpressionSize - 1));
    auto bare = [](std::string e) {
        e.erase(0, std::min(e.find_first_not_of(' '), e.size()));
        e.erase(e.find_last_not_of(' ') + 1);
        for (char& c : e)
            if (c >= 'a' && c <= 'z')
                c = char(c - 'a' + 'A');
        return e;
    };
    if (laid.empty() || bare(laid) != bare(expression))
        return std::nullopt;
    return LaidIndex{laid, h[ntx::kUniqueAt] != 0};
}

// The key of each record, as the file holds it, for a walk of the index against its table.
void hookRecordKeys(Order& order, DbfTable& table) {
    order.index().setRecordKeyHook(
        [&table, keys = &order, record = std::string()](uint32_t recno, std::string& key) mutable {
            table.readFileRecord(recno, record);
            keys->keyOf(record, key);
        });
}

}  // namespace

// --- Orders --------------------------------------------------------------------------------------

void WorkArea::adopt(std::unique_ptr<Order> order) {
    // The file's records, never this area's changes staged for its next unit: a file put in place of
    // the index is taken up by that very unit, before it files their keys.
    hookRecordKeys(*order, table());
    order->index().setUnfinishedUnitHook([this] { return table().unitUnfinished(); },
                                         [this] { table().completeUnfinishedUnit(); });
    order->index().setTableMarkHook([this] { return table().tableMark(); },
                                    [this] { return table().tableMarkInMove(); });
    // The count the table's header holds, without the records a unit of this area appends and has
    // not written yet (their keys are not in any file either).
    order->index().setRecordCountHook([this] {
        char count[4];
        if (table().file().readAt(dbf::kOffCount, count) < sizeof count)
            return table().refreshCount();
        return dbf::get32(count);
    });
    if (holdsIndexWriteLocks(table()))
        order->index().holdWriteLock(true);
    // A file taken up in the index's place was walked against the table: it fits.
    order->index().setTakeUpHook([this](DbFile& file, const FileFacts& walked) {
        table().state().fits(file, walked);
        table().state().watch(file);
    });
    table().state().watch(order->index().file());
    orders_.push_back(std::move(order));
}

bool WorkArea::addIndex(const std::string& name) {
    return addIndexes({name});
}

namespace {

// Whether the index lies in another folder than its table, by the paths alone (a folder reached by
// two paths only costs a look at the notes of indexes to build again).
bool outsideTableFolder(const std::string& index, const std::string& table) {
    // Both resolved alike (the default path, as a rule): told without making a path of either.
    if (sameFolderSpelling(index, table))
        return false;
    auto folder = [](const std::string& p) { return absolutePath(p).parent_path(); };
    return folder(index) != folder(table);
}

// The index's facts as its comparison with the table begins (or, taken up at the table's tag, ends),
// which the session then takes as its state: its pages written back first, so that another program's
// store through a mapping it made writable before moves the change time too.
FileFacts comparedFacts(DbFile& index) {
    index.writeBackEveryPage();
    return factsOf(index.fd());
}

// An index opened and given the quick check against its table, ready to join the order list.
struct OpenedOrder {
    std::string path;
    std::unique_ptr<Order> order;
    std::string fault;       // what the quick check found wrong
    bool unsettled = false;  // a unit was being written while it looked
    std::string stateFault;  // why it does not hold the table's last state (index_binding.h)
    // Not known to fit the table (table_state.h): compared with it, one pass; what that found wrong.
    bool compared = false;
    bool walked = false;
    FileFacts factsCompared;
    // The table's facts as the comparison began, where it read the table from then on (TableState::fits).
    FileFacts tableCompared;
    std::string tableFault;
    std::exception_ptr error;
};

// Opens and checks every index. The pages the checks read are asked of the disk for every file
// before the first check waits: a table opened with many indexes from a cold disk would otherwise
// wait for each file in turn. When the first index will control the order, the record of its first
// key, which the area shows next, is asked for too: read through the table's mapping, it would wait
// for the disk's read-ahead around it (megabytes), also with only one index. before: the table's
// header as read before any index's.
std::vector<OpenedOrder> openOrders(const std::vector<std::string>& names, DbfTable& table,
                                    bool firstControls, TableMark before) {
    std::vector<OpenedOrder> opened(names.size());
    std::vector<DbFile> files(names.size());
    OpenMode mode = table.readOnly() ? OpenMode::ReadOnly : OpenMode::ReadWrite;
    for (size_t i = 0; i < names.size(); ++i) {
        try {
            files[i] = openDbPath(names[i], ".ntx", mode, AtClose::KeepForNextOpen);
        } catch (const Error&) {
            // reported in its turn below
        }
    }
    // The indexes of a table are read, and leave the memory, together: once those added last were
    // found in memory, an index added alone is taken to be there too, without a look that costs a
    // call for each of a program's many single adds. Wrongly taken, it is read a level at a time.
    if (names.size() > 1 || !table.indexesInMemory())
        table.noteIndexesInMemory(prefetchIndexOpens(files, table.recordCount(), [&](uint32_t recno) {
            if (firstControls)
                table.adviseRecord(recno);
        }));
    uint32_t known = table.recordCount();
    std::optional<FileFacts> tableNow;
    CheckLock lock = holdsIndexWriteLocks(table) ? CheckLock::Write : CheckLock::Shared;
    // Opens the index and checks it against the table into o, under the lock given; a note that it is
    // to be built again goes into noted where one is given, else is made.
    auto check = [&](size_t i, OpenedOrder& o, CheckLock lock, std::optional<int>* noted) {
        if (!files[i].isOpen())
            files[i] = openDbPath(names[i], ".ntx", mode, AtClose::KeepForNextOpen);
        o.path = files[i].path();
        if (table.indexToBuildAgain(files[i], outsideTableFolder(o.path, table.path())))
            fail(
                "index does not hold changes of the table's log, which could not be written into it (it "
                "lies outside the table's folder, or another program wrote it since); create the index "
                "again",
                o.path, gen::kCorruption, ESTALE);
        o.order = Order::openForCheck(std::move(files[i]), table, lock);
        if (noted)
            o.order->index().setBuildAgainHook([noted](int osCode) { *noted = osCode; });
        else
            noteWhenToBuildAgain(o.order->index(), table);
        // A station that may write takes up an index the stations do not know to fit (another
        // program wrote it or the table since they last closed it, or built it, or nothing tells)
        // only once every key was compared with its record, before any of them is looked up.
        // The index's lock, held since the open (or the table's lease, see below), keeps its writers
        // out meanwhile.
        // One its binding already refuses (an older copy, the table written without it) is not
        // walked: that refusal tells.
        o.compared = !table.readOnly() && !table.state().knownToFit(o.order->index().file(), tableNow);
        if (o.compared && o.order->index().tableStateFault(before, before).empty()) {
            o.tableCompared = factsOf(table.file().fd());
            o.factsCompared = comparedFacts(o.order->index().file());
            hookRecordKeys(*o.order, table);
            DbfTable::HeadState head = table.headState();
            o.unsettled = head.incomplete;
            o.tableFault = o.order->index().tableFault(head.count);
            o.walked = true;
            return;
        }
        // Checked against the count this station knows, which asks nothing of the file: only a
        // fault found so is worth a look at the header as it is now, under the index's lock
        // again (another station may have appended since). The header is read for the few
        // indexes that need it instead of for each.
        // An index known to fit is as the stations left it: the order of its keys was theirs.
        bool keysInOrder = !table.readOnly() && !o.compared;
        // The pages of the index the area stands by next are kept for that move.
        bool keep = firstControls && i == 0;
        o.fault = o.order->index().quickCheck([&] { return known; }, keysInOrder, keep);
        if (!o.fault.empty())
            o.fault = o.order->index().quickCheck(
                [&] {
                    DbfTable::HeadState head = table.headState();
                    o.unsettled = head.incomplete;
                    return head.count;
                },
                keysInOrder);
    };
    for (size_t i = 0; i < names.size(); ++i) {
        OpenedOrder& o = opened[i];
        try {
            // While the table's lease is held, no station can write the index: it would have to open
            // the table first, which breaks the lease. So the check reads without the index's lock, and
            // its reads count only where the lease held from before the first of them to after the
            // last; else they are made again under the lock, as another station may have written
            // between them. Another program takes no lock of ours anyway: the index's change time
            // tells its writes.
            std::optional<uint32_t> alone = lock == CheckLock::Shared ? table.leaseMark() : std::nullopt;
            if (alone) {
                // A note that the index is to be built again waits for the same look: a fault found in
                // pages another station was writing is none.
                std::optional<int> noted;
                std::exception_ptr failed;
                try {
                    check(i, o, CheckLock::Lease, &noted);
                } catch (...) {
                    failed = std::current_exception();
                }
                if (table.leaseHeldSince(*alone)) {
                    if (o.order) {
                        noteWhenToBuildAgain(o.order->index(), table);
                        if (noted)
                            noteToBuildAgain(o.order->index(), table, *noted);
                    }
                    if (failed)
                        std::rethrow_exception(failed);
                    continue;
                }
                o = OpenedOrder{};
            }
            check(i, o, lock, nullptr);
        } catch (...) {
            o.error = std::current_exception();
            break;
        }
    }
    std::optional<TableMark> after;
    for (OpenedOrder& o : opened)
        if (o.order && !o.error && o.tableFault.empty()) {
            o.stateFault = o.order->index().tableStateFault(before, before);
            if (!o.stateFault.empty() && !after)
                after = table.tableMark();
            if (!o.stateFault.empty())
                o.stateFault = o.order->index().tableStateFault(before, *after);
            o.unsettled = o.unsettled || (!o.stateFault.empty() && (before.incomplete || after->incomplete));
        }
    return opened;
}

}  // namespace

bool WorkArea::addIndexes(const std::vector<std::string>& names) {
    if (!used())
        return false;
    bool added = false;
    bool ok = handled([&] {
        // Staged changes are written against the order list they were made under.
        flush();
        writeStaged(false);
        // The table's header read before every index's: a unit writes the indexes before the table's
        // header, so an index that holds its state carries its tag or the next one's. Read again only
        // where one carries neither, as units may have ended meanwhile. The same read tells whether
        // a unit is unfinished: one its writer left so is rolled back first; a live writer's unit,
        // even a long batch under the file lock, is not waited for (see quickCheck).
        TableMark before = table().tableMark();
        if (before.incomplete) {
            table().recoverAbandoned();
            before = table().tableMark();
        }
        std::vector<OpenedOrder> opened = openOrders(names, table(), order_ == 0, before);
        for (OpenedOrder& o : opened) {
            if (o.error)
                std::rethrow_exception(o.error);
            // Bound to the table at an older tag, an index is looked at again under the header lock by
            // a station that may write, where no unit comes between.
            bool behind = !o.stateFault.empty() && !table().readOnly() &&
                          o.order->index().lagsBehind(table().tableMark());
            if ((!o.fault.empty() || !o.stateFault.empty() || !o.tableFault.empty()) &&
                (o.unsettled || behind)) {
                // A unit was being written, or another station was rolling one back or writing the
                // log's units again: its keys may not be counted yet, its tags not be the last.
                // Check again once it is done, under the header lock.
                table().beginUnit();
                try {
                    if (!o.fault.empty())
                        o.fault = o.order->index().quickCheck([&] { return table().refreshCount(); });
                    if (!o.stateFault.empty()) {
                        TableMark now = table().tableMark();
                        o.stateFault = o.order->index().tableStateFault(now, now, true);
                        // Bound at an older tag alone (a station wrote the table without it, an older
                        // copy was put back, or a crash of the machine took back a binding the last
                        // checkpoint did not flush): compared with the table, one pass, and taken up
                        // at the table's tag where every key fits; refused as not holding the table's
                        // last state where one does not.
                        if (behind && !o.stateFault.empty() && !now.incomplete &&
                            o.order->index().lagsBehind(now)) {
                            hookRecordKeys(*o.order, table());
                            if (o.order->index().tableFault(table().refreshCount()).empty()) {
                                o.order->index().catchUp(now);
                                o.factsCompared = comparedFacts(o.order->index().file());
                                o.tableCompared = {};
                                o.walked = true;
                                o.stateFault.clear();
                                o.fault.clear();
                            }
                        }
                    }
                    // Walked now where its binding no longer refuses it, or walked again where a
                    // unit was under way.
                    if (o.compared && o.stateFault.empty() && (!o.walked || !o.tableFault.empty())) {
                        if (!o.walked) {
                            o.tableCompared = factsOf(table().file().fd());
                            o.factsCompared = comparedFacts(o.order->index().file());
                            hookRecordKeys(*o.order, table());
                            o.walked = true;
                        }
                        o.tableFault = o.order->index().tableFault(table().refreshCount());
                    }
                } catch (...) {
                    table().endUnit();
                    throw;
                }
                table().endUnit();
            }
            if (!o.tableFault.empty())
                o.order->unfit("the index does not fit the table (" + o.tableFault +
                                   "): another program wrote the table or the index since the stations last "
                                   "closed it, or built the index; building it again sets it right: create the "
                                   "index again",
                               ESTALE);
            if (!o.fault.empty())
                o.order->unfit("index does not fit its table (" + o.fault + "); create the index again");
            if (!o.stateFault.empty())
                o.order->unfit("index does not hold its table's last state (" + o.stateFault +
                                   "); create the index again",
                               ESTALE);
            // Compared and found fitting: known to fit from now on, for every station of the session.
            if (o.walked && o.tableFault.empty() && o.stateFault.empty() && o.fault.empty())
                table().state().fits(o.order->index().file(), o.factsCompared, o.tableCompared);
            adopt(std::move(o.order));
            added = true;
            if (order_ == 0)
                order_ = 1;
        }
    });
    if (added) {
        // The area takes its place in the new order list: no move of the program's, so its clients
        // hear nothing (a record window told of it would report the end of an empty table twice).
        suspendNotifications();
        goTop();
        resumeNotifications();
        // Another station may write the table without an index this area did not read in its move:
        // the next read of it looks at the table's state again, also the first seek.
        for (auto& o : orders_)
            o->index().endOpeningLook();
    }
    return ok;
}

bool WorkArea::createIndex(const std::string& name, const std::string& /*tag*/, const std::string& expression,
                           const Block& key, bool unique) {
    if (!used())
        return false;
    bool ok = handled([&] {
        requireWritable(false);
        flush();
        writeStaged(false);
        std::string path = resolveDbPath(name, ".ntx");
        // Released on every way out, also when an error handler throws past the engine.
        struct FileLockScope {
            DbfTable* table = nullptr;
            ~FileLockScope() {
                if (table)
                    table->unlockFile();
            }
        } fileLock;
        if (!table().exclusive() && !fileLocked_) {
            if (!table().tryLockFile())
                fail("cannot create an index while another station holds locks on the table", table().path(),
                     gen::kSharing, EACCES);
            fileLock.table = &table();
        }
        KeyExpression expr = Order::parse(expression, table());
        // A build of this index killed before its end left its file: no build runs beside this one.
        db::removeBuildLeftovers(path);
        NtxBuildKeys keys(expr.length());
        // A unit a killed station left unfinished is completed before the keys are read: completed
        // after them (by the checkpoint below), its values went into the table and not into the new
        // index, which then filed the record under the key another program had left there.
        table().checkpoint();
        uint32_t count = table().refreshCount();
        keys.reserve(count);
        // Without a block the keys come from the records' bytes; a block reads the area's record.
        RecordKey recordKey(expr, table().fields(), expr.length(), table().codePage());
        std::string record;
        for (uint32_t r = 1; r <= count; ++r) {
            if (r % kYieldEvery == 0)
                yieldPoint();
            if (key) {
                load(r);
                std::string k = encodeKey(key(), expr.type(), expr.length(), expr.decimals());
                table().codePage().from850(k);
                keys.add(k, r);
            } else {
                table().readRecord(r, record);
                keys.add(recordKey(record), r);
            }
        }
        // A unit in the table's log that names an index of this name must never be written into
        // the new file.
        table().checkpoint();
        // The index appears whole under its name or not at all.
        // Stations that have the index open go on using it; they must learn that it was replaced.
        DbFile old = NtxPageStore::openToRetire(path);
        // Built again in place of an index of the same key, the file stays what its maker laid: unique
        // where it was (one entry a key, the first record of each), its expression as written.
        const std::optional<LaidIndex> laid = laidIndexOf(old, expression);
        const std::string& keyText = laid ? laid->expression : expression;
        unique = unique || (laid && laid->unique);
        // With its table's reach, read from the description the table was opened by: whatever
        // stands at either name may be another user's file laid there.
        files::AccessList reach = accessToGive(table().file());
        std::pair<uint64_t, uint64_t> made;
        replaceWhole(
            path, "cannot create index file",
            [&](DbFile& file) {
                made = file.identity();
                NtxOptions options{keyText, expr.length(),         expr.decimals(),
                                   unique,  settings::collation(), &table().codePage()};
                std::unique_ptr<NtxIndex> index = NtxIndex::create(std::move(file), options);
                index->build(std::move(keys));
                // Of the table's state now: the file lock keeps every other station's unit out.
                TableMark state = table().tableMark();
                index->bind({state.identity, state.tag, newUnitMark(), 0});
                index->sync();
            },
            false, &reach);
        if (old.isOpen())
            NtxPageStore::retire(old);
        table().indexBuiltAgain(path, outsideTableFolder(path, table().path()));
        // This area's own order on the replaced file goes with it.
        std::erase_if(orders_, [&](const std::unique_ptr<Order>& o) { return o->path() == path; });
        std::unique_ptr<Order> built = Order::open(path, table(), false);
        // Only the file built is known to fit: another put at the name since the rename (another
        // program's copy renamed over it) is compared at its next add, as any file found there.
        if (built->index().file().identity() != made)
            fail("another file was put at the index's name right after it was built; open the index "
                 "again, which compares it with the table",
                 path, gen::kCorruption, ESTALE);
        noteWhenToBuildAgain(built->index(), table());
        table().state().fits(built->index().file(), factsOf(built->index().file().fd()));
        adopt(std::move(built));
        order_ = int(orders_.size());
    });
    goTop();
    return ok;
}

int WorkArea::removeBuildLeftovers(const std::string& name) {
    if (!used() || table().readOnly() || (!table().exclusive() && !fileLocked_))
        return 0;
    int removed = 0;
    handled([&] { removed = db::removeBuildLeftovers(resolveDbPath(name, ".ntx")); });
    return removed;
}

void WorkArea::clearOrders() {
    handled([&] {
        flush();
        writeStaged(false);
    });
    orders_.clear();
    order_ = 0;
    entry_.reset();
}

bool WorkArea::setOrder(int order) {
    if (order < 0 || order > orderCount())
        return false;
    handled([&] { flush(); });
    order_ = order;
    entry_.reset();
    return true;
}

bool WorkArea::setOrder(const Value& order) {
    if (order.isNumber())
        return setOrder(int(order.number()));
    if (order.isText()) {
        std::string wanted = cp850::upper(order.text());
        wanted.erase(wanted.find_last_not_of(' ') + 1);
        for (int i = 1; i <= orderCount(); ++i)
            if (orders_[size_t(i - 1)]->tag() == wanted)
                return setOrder(i);
    }
    return false;
}

std::string WorkArea::orderKey() const {
    return orderKey(order_);
}

const CollationTable* WorkArea::keyOrder() const {
    Order* order = controlling();
    return order ? &order->index().keyOrder() : nullptr;
}

int WorkArea::keyLength() const {
    return order_ >= 1 && order_ <= orderCount() ? orders_[size_t(order_ - 1)]->index().keyLength() : 0;
}

std::string WorkArea::orderKey(int order) const {
    return order >= 1 && order <= orderCount() ? orders_[size_t(order - 1)]->index().keyExpression()
                                               : std::string();
}

std::string WorkArea::orderTag(int order) const {
    return order >= 1 && order <= orderCount() ? orders_[size_t(order - 1)]->tag() : std::string();
}

std::string WorkArea::orderFile(int order) const {
    return order >= 1 && order <= orderCount() ? orders_[size_t(order - 1)]->path() : std::string();
}

bool WorkArea::seekEntry(Order& order, const std::string& key) {
    NtxIndex& index = order.index();
    uint32_t count = table().refreshCount();
    bool found = index.seek(key, true, sought_);
    for (; found; found = index.step(sought_, true)) {
        if (!inTable(sought_, count, order))
            continue;
        if (readCandidate(sought_.recno))
            break;
    }
    return found;
}

bool WorkArea::candidateFits(const Order& order, const IndexEntry& entry) {
    order.keyOf(candidate_, keyBuffer_);
    return keyBuffer_ == entry.key;
}

bool WorkArea::walkLands(Order& order, const IndexEntry& entry) {
    if (candidateFits(order, entry))
        return true;
    // Another station's unit writes its records before its index pages: read after the page, the
    // record may be newer than its key there, and under the header lock, where no unit is half
    // written, the index files it under the key it gives now. Another program that moved records
    // without the indexes (a pack, a sort) leaves it filed under the key of the record that stood
    // there: a walk that went on would end a group early at a record of other keys, or pass over
    // records unseen, and a loop that deletes or chooses by what it saw would leave rows behind. A
    // table nobody else wrote leaves such a record to the checks of the index (checkOrders).
    bool filed = true;
    underHeaderLock([&] {
        table().readRecord(entry.recno, candidate_);
        filed = candidateFits(order, entry) || !table().writtenByOthers() ||
                filedAt(order.index(), keyBuffer_, entry.recno);
    });
    if (!filed) {
        table().foreignWriteFound();
        order.unfit("index does not fit its table (record " + std::to_string(entry.recno) +
                        " is filed under a key its record does not give); create the index again",
                    ESTALE);
    }
    return passes(candidate_);
}

bool WorkArea::seek(const Value& key, bool soft) {
    found_ = false;
    moveBy(kNotifyMove, [&] {
        Order* o = controlling();
        const KeyExpression* expr = o ? &o->expression() : nullptr;
        std::string& k = seekKey_;
        if (!o || !encodeSeekKey(key, expr->type(), o->index().keyLength(), expr->decimals(), k)) {
            toEndPosition(false);
            return;
        }
        table().codePage().from850(k);
        NtxIndex& index = o->index();
        bool hit = seekEntry(*o, k);
        if (hit && !candidateFits(*o, sought_)) {
            // Another station's unit writes its records before its index pages, so a record read
            // after the index may be newer than its key there. Under the header lock no unit is half
            // written: a key that still differs from its record's is an index that does not fit its
            // table (changed by another program, or damaged), never a find.
            if (!table().inUnit() && !table().exclusive()) {
                table().beginUnit();
                try {
                    hit = seekEntry(*o, k);
                } catch (...) {
                    table().endUnit();
                    throw;
                }
                table().endUnit();
            }
            // Told apart from damage (ESTALE): the table was written without its indexes, which
            // hold nothing wrong of their own and are set right by building them again; every index
            // of the table is to be compared.
            if (hit && !candidateFits(*o, sought_)) {
                table().foreignWriteFound();
                o->unfit("index does not fit its table (record " + std::to_string(sought_.recno) +
                             " is filed under a key its record does not give); create the index again",
                         ESTALE);
            }
        }
        std::string_view prefix = std::string_view(k).substr(0, size_t(index.keyLength()));
        if (hit && std::string_view(sought_.key).substr(0, prefix.size()) == prefix) {
            found_ = true;
            acceptEntry(sought_);
        } else if (hit && soft) {
            acceptEntry(sought_);
        } else {
            toEndPosition(false);
        }
    });
    return found_;
}

uint32_t WorkArea::keyNo() {
    if (!used() || eof_)
        return 0;
    Order* o = controlling();
    if (!o)
        return recno_;
    uint32_t n = 0;
    handled([&] {
        placePendingKeys();
        n = o->index().keyNo(currentEntry());
    });
    return n;
}

uint32_t WorkArea::keyCount() {
    if (!used())
        return 0;
    Order* o = controlling();
    if (!o)
        return lastRec();
    uint32_t n = 0;
    handled([&] {
        placePendingKeys();
        n = o->index().count();
    });
    return n;
}

int WorkArea::relativePosition() {
    if (!used())
        return 0;
    if (eof_)
        return 100;
    uint32_t n = keyCount();
    uint32_t k = keyNo();
    if (n <= 1 || k == 0)
        return 0;
    return int(100.0 * (k - 1) / (n - 1));
}

std::string WorkArea::verify(Order& order) {
    NtxIndex& index = order.index();
    if (std::string s = index.check(); !s.empty())
        return order.tag() + ": " + s;
    uint32_t count = table().refreshCount();
    // The keys alone first: a record another program appended or removed shows in them without a
    // record read, and an index it leaves unfit is then built again without a walk that reads
    // every record in the order of its keys, as long as the build.
    std::vector<char> seen(count + 1, 0);
    std::optional<IndexEntry> previous;
    for (auto e = index.first(); e; previous = e, e = index.next(*e)) {
        if (e->recno < 1 || e->recno > count)
            return order.tag() + ": key of record " + std::to_string(e->recno) + ", which the table lacks";
        if (seen[e->recno]++)
            return order.tag() + ": record " + std::to_string(e->recno) + " has two keys";
        if (index.unique() && previous && previous->key == e->key)
            return order.tag() + ": records " + std::to_string(previous->recno) + " and " +
                   std::to_string(e->recno) + " under one key of a unique index";
    }
    // A unique index files a key once, under one of its records: the others of that key have none.
    for (uint32_t r = 1; r <= count; ++r)
        if (!seen[r] && !index.unique())
            return order.tag() + ": record " + std::to_string(r) + " has no key";
    std::string bytes;
    for (auto e = index.first(); e; e = index.next(*e)) {
        table().readRecord(e->recno, bytes);
        if (order.keyOf(bytes) != e->key)
            return order.tag() + ": record " + std::to_string(e->recno) + " is filed under a wrong key";
    }
    if (index.unique())
        for (uint32_t r = 1; r <= count; ++r) {
            if (seen[r])
                continue;
            table().readRecord(r, bytes);
            if (!index.holdsKey(order.keyOf(bytes)))
                return order.tag() + ": record " + std::to_string(r) + " has no key";
        }
    return {};
}

std::string WorkArea::checkOrders() {
    for (std::string& fault : checkEachOrder())
        if (!fault.empty())
            return fault;
    return {};
}

bool WorkArea::writtenByOthers() {
    bool written = false;
    return used() && handled([&] { written = table().writtenByOthers(); }) && written;
}

FileFacts WorkArea::tableFacts() const {
    return used() ? factsOf(table().file().fd()) : FileFacts{};
}

std::chrono::nanoseconds WorkArea::tableChangeTimeGranule() const {
    return used() ? changeTimeGranule(table().file().fd()) : std::chrono::nanoseconds(0);
}

std::vector<std::string> WorkArea::checkEachOrder() {
    if (!used())
        return {};
    std::vector<std::string> faults;
    std::string failure;
    bool checked = handled([&] {
        faults.clear();
        try {
            flush();
            writeStaged(false);
            // Under the header lock, so that no writer is in the middle of a unit meanwhile.
            table().beginUnit();
            try {
                for (auto& o : orders_) {
                    std::string fault;
                    try {
                        fault = verify(*o);
                    } catch (const Error& e) {
                        // Damage met on the walk is this index's fault; anything else stops the check.
                        if (e.genCode != gen::kCorruption || e.fileName != o->path())
                            throw;
                        fault = o->tag() + ": " + e.description;
                    }
                    // Found by a check of every key, which no open or seek makes: whoever adds the
                    // index next would take it as it is.
                    if (!fault.empty())
                        o->index().unfit("index does not fit its table (" + fault +
                                         "); create the index again");
                    faults.push_back(std::move(fault));
                }
            } catch (...) {
                table().endUnit();
                throw;
            }
            table().endUnit();
        } catch (const Error& e) {
            failure = e.description;
            throw;
        }
    });
    // A check that did not run to its end has found nothing, which is not the same as sound.
    if (!checked)
        faults.assign(std::max<size_t>(orders_.size(), 1), "could not check: " + failure);
    return faults;
}

}  // namespace host::db
