/*
 * Puts a queue of gathered keys and the fitting of keys to one length in front of a B-tree and its
 * page store. Reads and changes of entries, followingRecno aside, first empty the queue through
 * settle, then run a tree method inside the store's read or write. Between beginUnit and endUnit
 * or abortUnit, insertInUnit only fills the queue, so a method added here that looks at entries
 * has to settle first. Bindings, hooks and locks go straight to the store, which the tree owns.
 */
#include "platform/db/ntx_index.h"

#include <exception>
#include <utility>

#include "platform/core/error.h"
#include "platform/db/db_error.h"
#include "platform/db/ntx_tree.h"

namespace host::db {

NtxIndex::NtxIndex(std::unique_ptr<NtxPageStore> store) : tree_(std::make_unique<NtxTree>(std::move(store))) {
    const auto& l = tree_->store().layout();
    keyExpression_ = l.expression;
    keyLength_ = l.keyLength;
    decimals_ = l.decimals;
    unique_ = l.unique;
    // The member starts with key length 0, as the real length is known only once the store has
    // read or made the header.
    pending_ = NtxBuildKeys(keyLength_);
}

// Defined here, where NtxTree is a complete type: the header only declares it, and unique_ptr
// needs the whole type to delete it.
NtxIndex::~NtxIndex() = default;

std::unique_ptr<NtxIndex> NtxIndex::create(const std::string& path, const NtxOptions& options) {
    return create(DbFile::create(path), options);
}

std::unique_ptr<NtxIndex> NtxIndex::create(DbFile file, const NtxOptions& options) {
    // The constructor is private, so make_unique cannot reach it.
    return std::unique_ptr<NtxIndex>(new NtxIndex(NtxPageStore::create(std::move(file), options)));
}

std::unique_ptr<NtxIndex> NtxIndex::open(const std::string& path, bool readOnly, Collation collation) {
    return std::unique_ptr<NtxIndex>(new NtxIndex(NtxPageStore::open(path, readOnly, collation)));
}

std::unique_ptr<NtxIndex> NtxIndex::open(DbFile file, Collation collation) {
    return std::unique_ptr<NtxIndex>(new NtxIndex(NtxPageStore::open(std::move(file), collation)));
}

std::unique_ptr<NtxIndex> NtxIndex::openForCheck(DbFile file, CheckLock lock, Collation collation) {
    // The header and the page after it: in an index built in one pass the leftmost leaf, in a small
    // one the root.
    constexpr size_t kHeadBytes = 2 * ntx::kPageSize;
    return std::unique_ptr<NtxIndex>(
        new NtxIndex(NtxPageStore::openLocked(std::move(file), collation, kHeadBytes, lock)));
}

Collation NtxIndex::collation() const {
    return tree_->store().collation().collation();
}

const CollationTable& NtxIndex::keyOrder() const {
    return tree_->store().collation();
}

void NtxIndex::useCodePage(const CodePage& codePage) {
    tree_->store().setCollation(collationTable(collation(), codePage));
}

const std::string& NtxIndex::path() const {
    return tree_->store().path();
}

uint32_t NtxIndex::filesTakenUp() const {
    return tree_->store().filesTakenUp();
}

// With key length 5, "AB" becomes "AB   " and "ABCDEFG" becomes "ABCDE". The tree is given bare
// pointers to such keys, without a length, so a shorter buffer would be read past its end.
std::string NtxIndex::fit(std::string_view key) const {
    std::string k(key.substr(0, size_t(keyLength_)));
    k.resize(size_t(keyLength_), ' ');
    return k;
}

void NtxIndex::build(std::vector<IndexEntry> entries) {
    NtxBuildKeys keys(keyLength_);
    keys.reserve(entries.size());
    for (const IndexEntry& e : entries)
        keys.add(e.key, e.recno);
    entries = {};
    build(std::move(keys));
}

void NtxIndex::build(NtxBuildKeys keys) {
    settle();
    if (keys.keyLength() != keyLength_)
        throw Error("build keys of length " + std::to_string(keys.keyLength()) + " for keys of length " +
                        std::to_string(keyLength_),
                    path(), gen::kArgument);
    tree_->store().write([&] {
        tree_->build(keys);
        return 0;
    });
}

// Entries gathered earlier go in first: in a unique index the key filed first stays, and this one
// must not overtake them.
bool NtxIndex::insert(std::string_view key, uint32_t recno) {
    settle();
    std::string k = fit(key);
    return tree_->store().write([&] { return tree_->insert(k.data(), recno); });
}

void NtxIndex::insertInUnit(std::string_view key, uint32_t recno) {
    // Outside a unit the answer of insert is dropped, so a key that a unique index already holds
    // goes unfiled without notice.
    if (!inUnit_) {
        insert(key, recno);
        return;
    }
    pending_.add(key, recno);
}

void NtxIndex::settle() {
    if (pending_.size() == 0)
        return;
    // The queue is emptied before the write starts. When the write throws, the entries are gone
    // from it and a later settle does not try them again; abortUnit is then the way out.
    NtxBuildKeys keys = std::exchange(pending_, NtxBuildKeys(keyLength_));
    tree_->store().write([&] {
        tree_->insertSorted(keys);
        return 0;
    });
}

bool NtxIndex::erase(std::string_view key, uint32_t recno) {
    settle();
    std::string k = fit(key);
    return tree_->store().write([&] { return tree_->erase(k.data(), recno); });
}

// The key is padded before the seek, so it is no prefix search: with key length 5, "AB" does not
// find "ABC  ". The comparison afterwards accepts only an entry with the same bytes.
bool NtxIndex::holdsKey(std::string_view key) {
    std::string k = fit(key);
    IndexEntry entry;
    return seek(k, false, entry) && entry.key == k;
}

void NtxIndex::changeKey(std::string_view oldKey, std::string_view newKey, uint32_t recno) {
    // A unique index files a key once, under one of its records: the others have no entry to take out.
    if (!erase(oldKey, recno) && !(unique_ && holdsKey(oldKey))) {
        std::string what = "damaged index file: the key record " + std::to_string(recno) +
                           " had is not in it (an older copy of the index, or a record another program "
                           "changed); create the index again";
        // Marked before the throw, so that later operations are refused even if the caller
        // swallows this exception.
        unfit(what);
        throw Error(what, path(), gen::kCorruption);
    }
    insert(newKey, recno);
}

std::optional<IndexEntry> NtxIndex::first() {
    settle();
    return tree_->store().read([&] { return tree_->first(); });
}

std::optional<IndexEntry> NtxIndex::last() {
    settle();
    return tree_->store().read([&] { return tree_->last(); });
}

std::optional<IndexEntry> NtxIndex::next(const IndexEntry& entry) {
    // step overwrites the entry it is given, so the caller's is copied first.
    IndexEntry e = entry;
    return step(e, true) ? std::optional<IndexEntry>(std::move(e)) : std::nullopt;
}

std::optional<IndexEntry> NtxIndex::prev(const IndexEntry& entry) {
    IndexEntry e = entry;
    return step(e, false) ? std::optional<IndexEntry>(std::move(e)) : std::nullopt;
}

bool NtxIndex::step(IndexEntry& entry, bool forward) {
    settle();
    // Fitted only when the length differs: a walk passes back keys of the right length, and fit
    // would build a new string at each step.
    if (entry.key.size() != size_t(keyLength_))
        entry.key = fit(entry.key);
    return tree_->store().read([&] {
        // The start key and the result share storage. The tree must have finished with the key
        // behind this pointer before it fills the entry.
        return forward ? tree_->next(entry.key.data(), entry.recno, entry)
                       : tree_->prev(entry.key.data(), entry.recno, entry);
    });
}

std::optional<IndexEntry> NtxIndex::seek(std::string_view key, bool soft) {
    IndexEntry e;
    return seek(key, soft, e) ? std::optional<IndexEntry>(std::move(e)) : std::nullopt;
}

bool NtxIndex::seek(std::string_view key, bool soft, IndexEntry& entry) {
    settle();
    // The key goes in unfitted, as padding would turn a search by leading bytes into one for the
    // full key.
    return tree_->store().read([&] { return tree_->seek(key, soft, entry); });
}

uint32_t NtxIndex::followingRecno(int ahead) const {
    // Neither settles nor goes through the store's read, so entries still gathered are not seen.
    return tree_->following(ahead);
}

uint32_t NtxIndex::keyNo(const IndexEntry& entry) {
    settle();
    std::string k = fit(entry.key);
    return tree_->store().read([&] { return tree_->keyNo(k.data(), entry.recno); });
}

uint32_t NtxIndex::count() {
    settle();
    return tree_->store().read([&] { return tree_->count(); });
}

void NtxIndex::beginUpdate() {
    tree_->store().beginUpdate();
}

void NtxIndex::endUpdate() {
    tree_->store().endUpdate();
}

void NtxIndex::beginUnit() {
    tree_->store().beginUnit();
    // Set only after the store has begun the unit: if that throws, insertInUnit keeps inserting
    // directly.
    inUnit_ = true;
}

void NtxIndex::logUnit(UnitLog& log) {
    // The gathered keys must be in the pages before the log is given them, else the log would lack
    // their changes.
    settle();
    tree_->store().logUnit(log);
}

void NtxIndex::writeUnit() {
    settle();
    tree_->store().writeUnit();
}

// Gathered entries are dropped here, not inserted, so the unit must have been logged and written
// before.
void NtxIndex::endUnit() {
    inUnit_ = false;
    pending_ = NtxBuildKeys(keyLength_);
    tree_->store().endUnit();
}

// Keys still gathered never reached a page, so emptying the queue undoes them; the store drops the
// rest. Both fields are reset first, so they are clean even if the store's call throws.
void NtxIndex::abortUnit() {
    inUnit_ = false;
    pending_ = NtxBuildKeys(keyLength_);
    tree_->store().abortUnit();
}

void NtxIndex::setUnfinishedUnitHook(std::function<bool()> found, std::function<void()> recover) {
    tree_->store().setUnfinishedUnitHook({std::move(found), std::move(recover)});
}

void NtxIndex::setRecordCountHook(std::function<uint32_t()> count) {
    tree_->store().setRecordCountHook(std::move(count));
}

void NtxIndex::setBuildAgainHook(std::function<void(int osCode)> note) {
    tree_->store().setBuildAgainHook(std::move(note));
}

void NtxIndex::unfit(const std::string& what, int osCode) {
    tree_->store().unfit(what, osCode);
}

void NtxIndex::setTableMarkHook(std::function<TableMark()> mark, std::function<TableMark()> inMove) {
    tree_->store().setTableMarkHook(std::move(mark));
    tree_->store().setTableMarkInMoveHook(std::move(inMove));
}

void NtxIndex::bindUnit(UnitLog& log, const IndexBinding& binding, const TableMark& before) {
    tree_->store().bindUnit(log, binding, before);
}

void NtxIndex::writeBinding() {
    tree_->store().writeBinding();
}

bool NtxIndex::writeBindingAhead() {
    return tree_->store().writeBindingAhead();
}

void NtxIndex::bind(const IndexBinding& binding) {
    tree_->store().bind(binding);
}

bool NtxIndex::lagsBehind(const TableMark& table) {
    return tree_->store().lagsBehind(table);
}

void NtxIndex::catchUp(const TableMark& table) {
    tree_->store().catchUp(table);
}

std::string NtxIndex::tableStateFault(const TableMark& before, const TableMark& after, bool afresh) {
    return tree_->store().tableStateFault(before, after, afresh);
}

void NtxIndex::endOpeningLook() {
    tree_->store().endOpeningLook();
}

void NtxIndex::setTakeUpHook(std::function<void(DbFile& file, const FileFacts& walked)> hook) {
    tree_->store().setTakeUpHook(std::move(hook));
}

std::string NtxIndex::tableFault(uint32_t records) {
    // Settling writes, so it comes before the locked read and not inside it.
    settle();
    NtxPageStore& store = tree_->store();
    return store.readLocked([&] { return store.tableFault(records); });
}

void NtxIndex::setRecordKeyHook(std::function<void(uint32_t recno, std::string& key)> keyOf) {
    tree_->store().setRecordKeyHook(std::move(keyOf));
}

void NtxIndex::holdWriteLock(bool on) {
    tree_->store().holdWriteLock(on);
}

void NtxIndex::sync() {
    tree_->store().sync();
}

DbFile& NtxIndex::file() {
    return tree_->store().file();
}

std::string NtxIndex::check() {
    settle();
    return tree_->store().read([&] { return tree_->check(); });
}

std::string NtxIndex::quickCheck(const std::function<uint32_t()>& recordCount, bool keysInOrder,
                                 bool keepPages) {
    settle();
    return tree_->store().readLocked(
        [&] { return tree_->quickCheck(recordCount(), keysInOrder, keepPages); });
}

// If beginUpdate throws, the object was never constructed and its destructor does not run, so no
// endUpdate follows without its begin.
NtxUpdateScope::NtxUpdateScope(NtxIndex& index) : index_(index), uncaught_(std::uncaught_exceptions()) {
    index_.beginUpdate();
}

NtxUpdateScope::~NtxUpdateScope() noexcept(false) {
    // Compared with the count at construction, not with 0. A scope made while another exception
    // unwinds starts at 1: ending normally, 1 > 1 is false and a failing endUpdate still throws;
    // left by a new exception, 2 > 1 holds.
    if (std::uncaught_exceptions() > uncaught_) {
        // An exception leaving a destructor during unwinding would end the process, so the failure
        // of endUpdate is swallowed here.
        try {
            index_.endUpdate();
        } catch (...) {
        }
        return;
    }
    index_.endUpdate();
}

}  // namespace host::db
