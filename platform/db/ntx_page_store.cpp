#include "platform/db/ntx_page_store.h"

#include <fcntl.h>
#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstring>

#include "platform/core/error.h"
#include "platform/db/checked_file.h"
#include "platform/db/db_error.h"
#include "platform/db/mapped_read.h"
#include "platform/db/ntx_header.h"

namespace host::db {

using namespace ntx;

namespace {

// Pages read at once on a miss: neighbouring pages are usually wanted soon, and one larger read
// costs about what a single page does.
constexpr uint32_t kReadAhead = 16;
// The first reads of an index are read calls of one page: opening a table stands on the first key
// of one index, a few pages, and mapping the file costs more than those (the call, and a fault that
// builds page tables for each part of the file touched). An index read on is mapped.
constexpr int kReadsBeforeMapping = 8;
// Every operation reads the version, also one served by cached pages: a first fault on the mapping
// costs about as much as a hundred such read calls. Adding a table's indexes one call at a time
// stands the area on its first record after each, reading the controlling index's version again
// and again without reading on.
constexpr int kVersionReadsBeforeMapping = 64;
// Bulk build output is written in runs of this size.
constexpr size_t kAppendRun = 256 * kPageSize;
// A walk through an index keeps at most about this many pages: it passes each page once, and its
// misses lie close to each other in the file (a built index lays the leaves of one branch together).
constexpr size_t kWalkPages = 4096;
// A miss lies close to the one before when it is at most this many pages away from its pages, in
// either direction.
constexpr uint32_t kClosePages = 64;
// Of the last 32 operations that missed, at least this many missed first close to the miss before: a
// walk. Seeks of a cache this large miss all over the file, and their pages stay.
constexpr int kWalkMisses = 24;

std::string cString(const char* p, size_t size) {
    return std::string(p, strnlen(p, size));
}

}  // namespace

NtxPageStore::NtxPageStore(DbFile file, Collation collation)
    : file_(std::move(file)), collation_(&collationTable(collation)) {}

NtxPageStore::~NtxPageStore() {
    // An update batch left open still holds changes the caller believes made.
    if (updateDepth_ > 0 && !updateFailed_) {
        try {
            flush();
        } catch (...) {
        }
    }
    unmap();
    holding_ = false;
    if (lock_ != LockState::None && !lockByLease_)
        file_.unlock(kLockOffset, kLockLength);
}

void NtxPageStore::damaged(const std::string& what) {
    refuse(Error("damaged index file: " + what, file_.path(), gen::kCorruption), true);
}

void NtxPageStore::unfit(const std::string& what, int osCode) {
    latch(Error(what, file_.path(), gen::kCorruption, osCode), true);
    tellBuildAgain();
}

void NtxPageStore::refuse(Error error, bool buildAgain) {
    latch(std::move(error), buildAgain);
    throw *refusal_;
}

void NtxPageStore::latch(Error error, bool buildAgain) {
    // A station that read on, or wrote, in a file it found damaged would file keys among keys that
    // are not where it takes them to be, and lose them for every reader.
    if (refusal_)
        return;
    refusal_ = std::move(error);
    buildAgainDue_ = buildAgain;
}

void NtxPageStore::refuseIfRefused() const {
    if (refusal_)
        throw *refusal_;
}

std::unique_ptr<NtxPageStore> NtxPageStore::create(DbFile file, const NtxOptions& options) {
    const std::string path = file.path();
    auto bad = [&](const std::string& what) {
        throw Error("cannot create index: " + what, path, gen::kArgument);
    };
    if (options.keyLength < kMinKeyLength || options.keyLength > kMaxKeyLength)
        bad("key length " + std::to_string(options.keyLength) + " outside 1-" +
            std::to_string(kMaxKeyLength));
    if (options.keyExpression.size() >= kExpressionSize)
        bad("key expression longer than " + std::to_string(kExpressionSize - 1) + " characters");
    if (options.keyExpression.find('\0') != std::string::npos)
        bad("key expression holds a zero byte");
    if (options.decimals < 0 || options.decimals > options.keyLength)
        bad("decimals outside the key");

    std::unique_ptr<NtxPageStore> store(new NtxPageStore(std::move(file), options.collation));
    store->setCollation(collationTable(options.collation, *options.codePage));
    Layout& l = store->layout_;
    l.keyLength = options.keyLength;
    l.itemSize = options.keyLength + int(kItemOverhead);
    l.maxKeys = maxKeys(options.keyLength);
    l.halfPage = l.maxKeys / 2;
    l.decimals = options.decimals;
    l.unique = options.unique;
    l.expression = options.keyExpression;

    char header[kPageSize] = {};
    put16(header + kSignatureAt, kSignature);
    put16(header + kVersionAt, 1);
    put32(header + kIdentityAt, newIndexIdentity());
    put32(header + kStampAt, headerStamp(1, get32(header + kIdentityAt), 0));
    put32(header + kRootAt, kPageSize);
    put32(header + kFreeListAt, 0);
    put16(header + kItemSizeAt, uint16_t(l.itemSize));
    put16(header + kKeyLengthAt, uint16_t(l.keyLength));
    put16(header + kDecimalsAt, uint16_t(l.decimals));
    put16(header + kMaxKeysAt, uint16_t(l.maxKeys));
    put16(header + kHalfPageAt, uint16_t(l.halfPage));
    std::memcpy(header + kExpressionAt, l.expression.data(), l.expression.size());
    header[kUniqueAt] = l.unique ? 1 : 0;

    // The root: an empty leaf whose item offsets are laid out in slot order.
    char root[kPageSize] = {};
    for (int i = 0; i <= l.maxKeys; ++i)
        put16(root + kOffsetsAt + 2 * i, uint16_t(itemsAt(l.maxKeys) + i * l.itemSize));

    store->file_.writeAt(0, {header, kPageSize});
    store->file_.writeAt(kPageSize, {root, kPageSize});
    store->readHeader();
    return store;
}

std::unique_ptr<NtxPageStore> NtxPageStore::open(const std::string& path, bool readOnly,
                                                 Collation collation) {
    // An index to write is opened and checked as checked_file.h says; one only read may be reached
    // by a link.
    return open(readOnly ? DbFile::open(path, OpenMode::ReadOnly) : openExisting(path, OpenMode::ReadWrite),
                collation);
}

std::unique_ptr<NtxPageStore> NtxPageStore::open(DbFile file, Collation collation) {
    std::unique_ptr<NtxPageStore> store(new NtxPageStore(std::move(file), collation));
    store->readHeader();
    return store;
}

std::unique_ptr<NtxPageStore> NtxPageStore::openLocked(DbFile file, Collation collation, size_t headBytes,
                                                       CheckLock lock) {
    std::unique_ptr<NtxPageStore> store(new NtxPageStore(std::move(file), collation));
    if (lock == CheckLock::Write)
        store->lockExclusive();
    else if (lock == CheckLock::Shared)
        store->lockShared();
    else
        store->lockUnderLease();
    auto& head = store->head_;
    head.resize(std::max<size_t>(headBytes, kPageSize));
    head.resize(store->file_.readAt(0, {head.data(), head.size()}));
    if (head.size() < kPageSize)
        store->damaged("shorter than its header");
    store->takeHeader(head.data());
    return store;
}

void NtxPageStore::readHeader() {
    char h[kPageSize];
    if (file_.readAt(0, {h, kPageSize}) < kPageSize)
        damaged("shorter than its header");
    takeHeader(h);
}

NtxPageStore::Layout NtxPageStore::layoutOf(const char* h) const {
    // Also of a file put in this one's place, whose faults are not this file's: thrown, not latched.
    auto damaged = [&](const std::string& what) {
        throw Error("damaged index file: " + what, file_.path(), gen::kCorruption);
    };
    uint16_t signature = get16(h + kSignatureAt);
    if (signature != kSignature && signature != kOldSignature)
        damaged("not an NTX index (signature " + std::to_string(signature) + ")");
    Layout l;
    l.keyLength = get16(h + kKeyLengthAt);
    l.itemSize = get16(h + kItemSizeAt);
    l.maxKeys = get16(h + kMaxKeysAt);
    l.halfPage = get16(h + kHalfPageAt);
    l.decimals = get16(h + kDecimalsAt);
    l.unique = h[kUniqueAt] != 0;
    if (l.keyLength < kMinKeyLength || l.keyLength > kMaxKeyLength)
        damaged("key length " + std::to_string(l.keyLength));
    if (l.itemSize != l.keyLength + int(kItemOverhead))
        damaged("item size " + std::to_string(l.itemSize) + " for key length " + std::to_string(l.keyLength));
    // Other tools may round the page capacity differently; any capacity whose items fit is usable.
    if (l.maxKeys < 2 || itemsAt(l.maxKeys) + uint32_t(l.maxKeys + 1) * uint32_t(l.itemSize) > kPageSize)
        damaged("maximum of " + std::to_string(l.maxKeys) + " keys a page");
    if (l.halfPage < 1 || l.halfPage > l.maxKeys / 2)
        damaged("half page of " + std::to_string(l.halfPage));
    if (h[kExpressionAt + kExpressionSize - 1] != 0 &&
        strnlen(h + kExpressionAt, kExpressionSize) == kExpressionSize)
        damaged("key expression not terminated");
    l.expression = cString(h + kExpressionAt, kExpressionSize);
    if (h[kDescendingAt] != 0)
        throw Error("descending indexes are not supported", file_.path(), gen::kUnsupported);
    if (h[kConditionAt] != 0)
        throw Error("indexes with a condition are not supported", file_.path(), gen::kUnsupported);
    return l;
}

void NtxPageStore::takeHeader(const char* h) {
    layout_ = layoutOf(h);
    for (int i = 0; i <= layout_.maxKeys; ++i)
        put16(slotOrder_ + 2 * i, uint16_t(itemsAt(layout_.maxKeys) + i * layout_.itemSize));
    signature_ = get16(h + kSignatureAt);
    adoptHeader(h);
}

void NtxPageStore::mapFile() {
    // Readers check the version on every operation; a mapped header makes that a memory load
    // instead of a read call, and a page missing from the cache is copied from the mapping without
    // one. Without a mapping (some network file systems) reads serve.
    unmap();
    mapTried_ = true;
    // Room to grow; pages past the end of the file are never touched: every copy is checked
    // against the size.
    uint64_t length = std::max<uint64_t>(file_.size() * 2, 1 << 20);
    // Writable where the file is open for writing: a unit stores its binding there (writeBinding).
    bool writable = !readOnly();
    void* p = ::mmap(nullptr, length, PROT_READ | (writable ? PROT_WRITE : 0), MAP_SHARED, file_.fd(), 0);
    if (p == MAP_FAILED && writable) {
        writable = false;
        p = ::mmap(nullptr, length, PROT_READ, MAP_SHARED, file_.fd(), 0);
    }
    if (p == MAP_FAILED)
        return;
    map_ = static_cast<const char*>(p);
    writable_ = writable ? static_cast<char*>(p) : nullptr;
    mapLength_ = length;
}

namespace {

// The mark of a version and of the bytes from the identity to the change count (tail).
NtxPageStore::HeaderMark markOf(const char* version, const char* tail) {
    const char* stamp = tail + (kStampAt - kIdentityAt);
    const char* changes = tail + (kChangeCountAt - kIdentityAt);
    return {uint64_t(get32(changes)) << 16 | get16(version), uint64_t(get32(stamp)) << 32 | get32(tail)};
}

}  // namespace

NtxPageStore::HeaderMark NtxPageStore::markOf(const char* header) {
    return db::markOf(header + kVersionAt, header + kIdentityAt);
}

uint32_t NtxPageStore::HeaderMark::own() const {
    return ownIdentity(uint16_t(counts), uint32_t(identity), uint32_t(identity >> 32), changes());
}

NtxPageStore::HeaderMark NtxPageStore::mappedMark(IndexBinding* binding) {
    // Mapped on first need without a lock: an index opened, checked under its lock and closed
    // (opening a table with many indexes) maps nothing.
    if (!mapTried_ && lock_ == LockState::None && ++unmappedVersionReads_ > kVersionReadsBeforeMapping)
        mapFile();
    // From the binding on: it lies just before the identity.
    constexpr size_t kTail = kChangeCountAt + 4 - kBindingAt;
    char v[2], tail[kTail];
    if (map_) {
        if (!copyFromMapping(v, map_ + kVersionAt, sizeof v, tail, map_ + kBindingAt, sizeof tail))
            // Not a read error of the disk: another program cut the file short (a tool that writes it
            // anew truncates it first), as the table's own path tells it.
            throw Error("the file became shorter while in use (replaced by another program?)", file_.path(),
                        gen::kRead, ESTALE);
        if (binding)
            *binding = IndexBinding::at(tail);
        return db::markOf(v, tail + (kIdentityAt - kBindingAt));
    }
    char h[kChangeCountAt + 4];
    if (file_.readAt(0, {h, sizeof h}) < sizeof h)
        damaged("shorter than its header");
    if (binding)
        *binding = IndexBinding::of(h);
    return markOf(h);
}

bool NtxPageStore::holdsTableState(const IndexBinding& binding, bool inMove) {
    if (std::exchange(tableStateSeen_, false) || !tableMark_)
        return true;
    TableMark table = inMove && tableMarkInMove_ ? tableMarkInMove_() : tableMark_();
    // Only a header this engine wrote carries a binding it keeps up.
    return db::holdsTableState(binding, table, table) || mark_.own() == 0;
}

// Reads version, root and free list again and drops every cached page when they moved.
// Called under a lock, or at open.
void NtxPageStore::reloadState() {
    // The size the open's check saw may fall short of the file's by now: asked before anything takes
    // the end for the place of a new page.
    if (std::exchange(endFromOpen_, false))
        fileEnd_ = std::max(fileEnd_, file_.size());
    // Every change moves the version, so an unchanged version means the cached state still holds,
    // as long as the file holds the table's last state: an older copy put back in place may carry
    // the very header this station read last.
    IndexBinding binding;
    if (!stale_ && mappedMark(&binding) == mark_ && holdsTableState(binding))
        return;
    if (followReplacement())
        return;
    char h[kPageSize];
    std::string fault = lockedTableStateFault(h);
    // The pages this station cached, and the units of its table's log, belong to the file it knew: it
    // is told instead of reading on in a file that is no longer what it took it for, and it stays
    // told (a failure of its own on the way, which makes it read the header afresh, included).
    if (writtenInPlaceByAnother(h))
        refuse(Error("the index was written by another program while in use; open the table again",
                     file_.path(), gen::kRead, ESTALE),
               true);
    if (!fault.empty())
        refuse(notTheTablesState(fault), true);
    adoptHeader(h);
}

std::string NtxPageStore::lockedTableStateFault(char* h) {
    for (bool waited = false;; waited = true) {
        TableMark before = tableMark_ ? tableMark_() : TableMark{};
        if (file_.readAt(0, {h, kPageSize}) < kPageSize)
            damaged("shorter than its header");
        if (!tableMark_ || ownIdentity(h) == 0)
            return {};
        TableMark after = tableMark_();
        std::string fault = db::tableStateFault(IndexBinding::of(h), before, after);
        // Only a reader waits: a writer holds the table's header lock, and nobody else writes a unit.
        if (fault.empty() || waited || !(before.incomplete || after.incomplete) ||
            lock_ != LockState::Shared || !waitedForUnfinishedUnit())
            return fault;
        lockShared();
    }
}

bool NtxPageStore::writtenInPlaceByAnother(const char* h) const {
    HeaderMark now = markOf(h);
    if (now == known_)
        return false;
    // Every change this engine makes to the file moves its change count on and keeps its identity,
    // stamped. Another program that wrote the file in place (built it again into the same file,
    // changed a key, copied an older copy of it over it) moves the version and leaves the count as it
    // was, or writes it anew, and leaves a stamp that no longer fits (zeros, or the bytes as they were).
    if (uint32_t identity = known_.own(); identity != 0 && now.own() != identity)
        return true;
    return int32_t(now.changes() - known_.changes()) <= 0;
}

std::string NtxPageStore::lengthFault(uint64_t size) {
    // Never a page of this file, and no reason to take memory for a map of its pages: a damaged log
    // or a stray write makes a file sparse and huge in one write.
    if (size <= kLargestFile)
        return {};
    return "a file of " + std::to_string(size) + " bytes, longer than the " + std::to_string(kLargestFile) +
           " an index's page offsets reach";
}

void NtxPageStore::adoptHeader(const char* h) {
    uint32_t root = get32(h + kRootAt);
    uint32_t freeList = get32(h + kFreeListAt);
    // At the open, the size the open's check saw serves while the header's pages lie within it: a
    // read past it asks again, and so does the first write (reloadState).
    uint64_t size = file_.sizeWhenChecked();
    endFromOpen_ = !headerTaken_ && size != 0 && root < size && freeList < size;
    headerTaken_ = true;
    if (!endFromOpen_)
        size = file_.size();
    if (std::string fault = lengthFault(size); !fault.empty())
        damaged(fault);
    if (root == 0 || root % kPageSize != 0 || root >= size)
        damaged("root page offset " + std::to_string(root) + " outside the file");
    if (freeList % kPageSize != 0 || freeList >= size)
        damaged("free list offset " + std::to_string(freeList) + " outside the file");
    dropCache();
    mark_ = known_ = markOf(h);
    std::memcpy(header_, h, sizeof header_);
    root_ = root;
    freeList_ = freeList;
    fileEnd_ = size;
    headerChanged_ = false;
    stale_ = false;
}

void NtxPageStore::dropCache() {
    cache_.clear();
    arena_.reset();
    dirty_.clear();
    ++generation_;
}

void NtxPageStore::noteMiss(uint32_t first, uint32_t end) {
    // The first miss of an operation alone: a walk misses now and then, one step at a time, while a
    // count reads every page in one operation, and its pages keep their counts for the next.
    if (missedInRead_)
        return;
    missedInRead_ = true;
    bool close = first + kClosePages >= lastMissed_ && first <= lastMissed_ + kClosePages;
    missesClose_ = missesClose_ << 1 | uint32_t(close);
    lastMissed_ = end - 1;
}

bool NtxPageStore::walkOutgrewCache() const {
    // Changed pages, and those of a change or unit under way, are the only copy of what they hold.
    return arena_.taken() > kWalkPages && std::popcount(missesClose_) >= kWalkMisses && writeDepth_ == 0 &&
           updateDepth_ == 0 && !unit_ && dirty_.empty();
}

void NtxPageStore::lockShared() {
    file_.lock(kLockOffset, kLockLength, false);
    lock_ = LockState::Shared;
    lockByLease_ = false;
}

void NtxPageStore::lockExclusive() {
    file_.lock(kLockOffset, kLockLength, true);
    lock_ = LockState::Exclusive;
    lockByLease_ = false;
}

void NtxPageStore::lockUnderLease() {
    lock_ = LockState::Shared;
    lockByLease_ = true;
}

void NtxPageStore::unlock() {
    lock_ = LockState::None;
    if (!std::exchange(lockByLease_, false))
        file_.unlock(kLockOffset, kLockLength);
}

bool NtxPageStore::waitedForUnfinishedUnit() {
    if (lock_ != LockState::Shared || !unfinished_.found || !unfinished_.found())
        return false;
    unlock();
    unfinished_.recover();
    stale_ = true;
    dropCache();
    return true;
}

void NtxPageStore::beginRead() {
    refuseIfRefused();
    ++readDepth_;
    if (readDepth_ == 1) {
        // Between operations no page is in use: the cache starts again, in the memory it has.
        if (walkOutgrewCache())
            dropCache();
        missedInRead_ = false;
    }
    if (lock_ != LockState::None)
        return;
    try {
        IndexBinding binding;
        if (stale_ || mappedMark(&binding) != mark_ || !holdsTableState(binding, true)) {
            lockShared();
            if (waitedForUnfinishedUnit())
                lockShared();
            reloadState();
        }
    } catch (...) {
        endRead();
        throw;
    }
}

void NtxPageStore::endRead() {
    if (--readDepth_ > 0)
        return;
    // Given back, not only emptied: the next index a table opens takes the same memory for its head
    // instead of touching fresh pages.
    head_.clear();
    head_.shrink_to_fit();
    if (lock_ == LockState::Shared && writeDepth_ == 0 && updateDepth_ == 0)
        unlock();
    tellBuildAgain();
}

void NtxPageStore::beginWrite() {
    refuseIfRefused();
    if (file_.readOnly())
        throw Error("index opened read-only", file_.path(), gen::kReadOnly);
    if (updateFailed_)
        throw Error("earlier index changes of this update failed", file_.path(), gen::kWrite);
    if (writeDepth_++ > 0 || updateDepth_ > 0)
        return;
    try {
        if (!holding_)
            lockExclusive();
        reloadState();
        followReplacement();
    } catch (...) {
        abortWrite();
        throw;
    }
}

void NtxPageStore::endWrite() {
    if (--writeDepth_ > 0 || updateDepth_ > 0)
        return;
    try {
        flush();
    } catch (...) {
        stale_ = true;
        dropCache();
        if (!holding_)
            unlock();
        throw;
    }
    if (!holding_)
        unlock();
}

void NtxPageStore::abortWrite() {
    // The cached pages may hold half a change; what the file holds is the truth again.
    --writeDepth_;
    stale_ = true;
    dropCache();
    if (updateDepth_ > 0)
        updateFailed_ = true;
    else if (writeDepth_ == 0 && lock_ != LockState::None && !holding_)
        unlock();
    tellBuildAgain();
}

void NtxPageStore::holdWriteLock(bool on) {
    if (on == holding_)
        return;
    if (!on) {
        holding_ = false;
        if (writeDepth_ == 0 && updateDepth_ == 0 && lock_ != LockState::None)
            unlock();
        return;
    }
    // Moving the version once, with the first change written, sends every reader with cached pages
    // to the lock, which it gets only after the hold; so the changes made meanwhile need not move it
    // again. A hold that changes nothing writes nothing. The write lock held since the open (for the
    // check) holds the state read under it.
    if (lock_ != LockState::Exclusive || stale_ || writeDepth_ > 0 || updateDepth_ > 0) {
        beginWrite();
        --writeDepth_;
    }
    moveVersion_ = true;
    holding_ = true;
}

void NtxPageStore::beginUpdate() {
    if (updateDepth_ == 0) {
        beginWrite();
        --writeDepth_;
    }
    ++updateDepth_;
}

void NtxPageStore::endUpdate() {
    if (updateDepth_ == 0)
        return;
    if (--updateDepth_ > 0)
        return;
    if (updateFailed_) {
        updateFailed_ = false;
        if (lock_ != LockState::None && !holding_)
            unlock();
        throw Error("index changes were not written: an earlier change failed", file_.path(), gen::kWrite);
    }
    ++writeDepth_;
    endWrite();
}

void NtxPageStore::beginUnit() {
    if (holding_ || updateDepth_ > 0 || writeDepth_ > 0) {
        beginUpdate();
    } else {
        // The changes stay in memory up to logUnit, and the table's header lock keeps every
        // other writer out meanwhile: a shared lock keeps the file as cached and lets readers
        // (other stations, other work areas of this process) go on reading it.
        refuseIfRefused();
        if (file_.readOnly())
            throw Error("index opened read-only", file_.path(), gen::kReadOnly);
        lockShared();
        try {
            reloadState();
            followReplacement();
        } catch (...) {
            unlock();
            tellBuildAgain();
            throw;
        }
        ++updateDepth_;
    }
    unit_ = true;
    unitSize_ = fileEnd_;
    preImages_.clear();
}

void NtxPageStore::logUnit(UnitLog& log) {
    if (updateFailed_)
        throw Error("earlier index changes of this unit failed", file_.path(), gen::kWrite);
    if (dirty_.empty() && !headerChanged_)
        return;
    // Readers let go of the pages before any of them changes on disk (a bounded wait).
    if (lock_ != LockState::Exclusive)
        lockExclusive();
    bool writesHeader = headerDue();
    if (writesHeader)
        takeUp();
    int file = log.addFile(file_, LogFile::Index, unitSize_);
    unitLogFile_ = file;
    log.keep(file, 0, {header_, sizeof header_});
    for (auto& [offset, bytes] : preImages_)
        log.keep(file, offset, bytes);
    preImages_.clear();
    std::sort(dirty_.begin(), dirty_.end());
    dirty_.erase(std::unique(dirty_.begin(), dirty_.end()), dirty_.end());
    writeNewPagesDirectly(log);
    for (uint32_t n : dirty_)
        log.add(file, uint64_t(n) * kPageSize, {cache_.find(n)->data, kPageSize});
    unitHeader_ = writesHeader;
    if (unitHeader_) {
        advanceHeader();
        log.add(file, 0, {header_, sizeof header_});
    }
}

void NtxPageStore::writeNewPagesDirectly(UnitLog& log) {
    // Pages past the file's end when the unit began are new: nothing points to them on disk before
    // the unit's other pages do, so many of them (a bulk load) go to the file at once, not through
    // the log. dirty_ is sorted: they are its tail.
    auto firstNew = std::find_if(dirty_.begin(), dirty_.end(),
                                 [&](uint32_t n) { return uint64_t(n) * kPageSize >= unitSize_; });
    if (!log.takesDirectly(uint64_t(dirty_.end() - firstNew) * kPageSize))
        return;
    std::string run;
    uint32_t runStart = 0;
    auto writeRun = [&] {
        if (!run.empty())
            log.addDirect(file_, uint64_t(runStart) * kPageSize, run);
        run.clear();
    };
    for (auto it = firstNew; it != dirty_.end(); ++it) {
        NtxPage& p = *cache_.find(*it);
        if (!run.empty() && (*it != runStart + run.size() / kPageSize || run.size() >= kAppendRun))
            writeRun();
        if (run.empty())
            runStart = *it;
        run.append(p.data, kPageSize);
        p.dirty = false;
        p.fresh = false;
    }
    writeRun();
    dirty_.erase(firstNew, dirty_.end());
}

void NtxPageStore::writeUnit() {
    writePages();
    if (unitHeader_) {
        file_.writeAt(0, {header_, sizeof header_});
        known_ = mark_;
    }
    unitHeader_ = false;
}

void NtxPageStore::endUnit() {
    unit_ = false;
    unitLogFile_ = -1;
    bindingDue_ = false;
    unitHeader_ = false;
    preImages_.clear();
    updateDepth_ = 0;
    updateFailed_ = false;
    if (lock_ != LockState::None && !holding_)
        unlock();
    tellBuildAgain();
}

void NtxPageStore::abortUnit() {
    stale_ = true;
    dropCache();
    endUnit();
}

void NtxPageStore::flush() {
    if (dirty_.empty() && !headerChanged_)
        return;
    writePages();
    if (!headerDue())
        return;
    advanceHeader();
    file_.writeAt(0, {header_, sizeof header_});
    known_ = mark_;
}

void NtxPageStore::writePages() {
    std::sort(dirty_.begin(), dirty_.end());
    dirty_.erase(std::unique(dirty_.begin(), dirty_.end()), dirty_.end());
    // New pages go out before the pages that point to them, and the header last, so that a
    // process killed in between leaves at worst pages nothing points to, never a pointer to a
    // page that is not there.
    std::stable_partition(dirty_.begin(), dirty_.end(), [&](uint32_t n) { return cache_.find(n)->fresh; });
    // Neighbouring pages go out in one write: a bulk append changes runs of new pages.
    std::string run;
    uint32_t runStart = 0;
    auto writeRun = [&] {
        if (!run.empty())
            file_.writeAt(uint64_t(runStart) * kPageSize, {run.data(), run.size()});
        run.clear();
    };
    for (uint32_t n : dirty_) {
        NtxPage& p = *cache_.find(n);
        if (!run.empty() && n != runStart + run.size() / kPageSize)
            writeRun();
        if (run.empty())
            runStart = n;
        run.append(p.data, kPageSize);
        p.dirty = false;
        p.fresh = false;
    }
    writeRun();
    dirty_.clear();
    ++generation_;
}

void NtxPageStore::takeUp() {
    if (ownIdentity(header_) != 0)
        return;
    // Moved on, so that a station that knew the other program's header takes this one for a change
    // of this engine's, and durable before the unit's record: a header a crash of the machine leaves
    // under the log's units then carries their identity, and one without it is another file.
    uint16_t version = uint16_t(get16(header_ + kVersionAt) + 1);
    uint32_t identity = newIndexIdentity();
    uint32_t changes = get32(header_ + kChangeCountAt) + 1;
    put16(header_ + kVersionAt, version);
    put32(header_ + kIdentityAt, identity);
    put32(header_ + kChangeCountAt, changes);
    put32(header_ + kStampAt, headerStamp(version, identity, changes));
    // Another program's file holds no binding of this engine's, whatever lies in those bytes.
    IndexBinding{}.put(header_);
    file_.writeAt(0, {header_, sizeof header_});
    file_.sync();
    mark_ = known_ = markOf(header_);
}

void NtxPageStore::advanceHeader() {
    moveVersion_ = false;
    // Both counters move; the header's other fields lie between them and are written as they are.
    char* h = header_;
    // A header another program wrote (or an engine before this one) gets an identity with this
    // engine's first change of the file (a unit's, takeUp): what this station writes from here on
    // belongs to the file as it found it, never to the one before another program's rewrite.
    if (ownIdentity(h) == 0)
        put32(h + kIdentityAt, newIndexIdentity());
    uint16_t version = uint16_t(get16(h + kVersionAt) + 1);
    uint32_t changes = get32(h + kChangeCountAt) + 1;
    put16(h + kSignatureAt, signature_);
    put16(h + kVersionAt, version);
    put32(h + kRootAt, root_);
    put32(h + kFreeListAt, freeList_);
    put32(h + kChangeCountAt, changes);
    put32(h + kStampAt, headerStamp(version, get32(h + kIdentityAt), changes));
    mark_ = markOf(h);
    headerChanged_ = false;
}

void NtxPageStore::sync() {
    file_.sync();
}

NtxPage* NtxPageStore::loadPage(uint32_t offset) {
    if (lock_ == LockState::None) {
        lockShared();
        if (waitedForUnfinishedUnit())
            throw NtxRestart{};
        // Pages cached so far belong to mark_; a newer file would mix two trees.
        if (mappedMark() != mark_) {
            reloadState();
            throw NtxRestart{};
        }
    }
    if (offset >= fileEnd_)
        fileEnd_ = file_.size();
    if (offset == 0 || offset % kPageSize != 0 || offset >= fileEnd_)
        damaged("page offset " + std::to_string(offset) + " outside the file");
    uint32_t n = offset / kPageSize;
    if (!mapTried_ && ++unmappedReads_ <= kReadsBeforeMapping) {
        noteMiss(n, n + 1);
        return readPage(n);
    }
    // A miss is usually followed by more: the mapping serves them best. (The check at open reads its
    // few pages without the cache and maps nothing.)
    if (!mapTried_ || (map_ && uint64_t(offset) + kPageSize > mapLength_))
        mapFile();
    if (map_ && uint64_t(offset) + kPageSize <= std::min(fileEnd_, mapLength_)) {
        // Copied from the mapping without a read call. A reader copies the neighbours a read would
        // bring too: the lock it takes for a miss costs two system calls, several times a page's
        // copy, and the next seek or walk step usually wants a page nearby. Holding the write lock
        // (a table opened exclusively) takes no lock for a miss and copies the page alone. A file
        // that shrank under the mapping is left to the read call to report.
        uint32_t count = holding_ ? 1 : kReadAhead;
        if (copyPages(n, count)) {
            noteMiss(n, n - n % count + count);
            return cache_.find(n);
        }
    }
    readPages(n);
    noteMiss(n, n - n % kReadAhead + kReadAhead);
    return cache_.find(n);
}

bool NtxPageStore::copyPages(uint32_t n, uint32_t count) {
    uint32_t start = std::max(1u, n - n % count);
    uint64_t end = std::min<uint64_t>(uint64_t(start) + count, std::min(fileEnd_, mapLength_) / kPageSize);
    for (uint32_t i = start; i < end; ++i) {
        if (cache_.find(i))
            continue;
        NtxPage& p = takeSlot(i);
        if (!copyFromMapping(p.data, map_ + uint64_t(i) * kPageSize, kPageSize)) {
            cache_.slot(i) = nullptr;
            return false;
        }
    }
    return true;
}

void NtxPageStore::prefetch(uint32_t offset) {
    if (offset % kPageSize != 0 || cache_.find(offset / kPageSize))
        return;
    // Advice only: a failure costs nothing but the wait it would have saved.
    ::posix_fadvise(file_.fd(), off_t(offset), kPageSize, POSIX_FADV_WILLNEED);
}

void NtxPageStore::keepRead(uint32_t offset, const char* data) {
    uint32_t n = offset / kPageSize;
    if (lock_ == LockState::None || offset % kPageSize != 0 || cache_.find(n))
        return;
    NtxPage& p = takeSlot(n);
    std::memcpy(p.data, data, kPageSize);
    p.checked = false;
}

NtxPage& NtxPageStore::takeSlot(uint32_t n) {
    NtxPage*& slot = cache_.slot(n);
    if (!slot) {
        slot = arena_.take();
        slot->offset = n * kPageSize;
    }
    return *slot;
}

NtxPage* NtxPageStore::readPage(uint32_t n) {
    NtxPage& p = takeSlot(n);
    if (file_.readAt(uint64_t(n) * kPageSize, {p.data, kPageSize}) < kPageSize) {
        cache_.slot(n) = nullptr;
        damaged("page at " + std::to_string(uint64_t(n) * kPageSize) + " cut short");
    }
    return &p;
}

void NtxPageStore::readPages(uint32_t first) {
    uint32_t start = std::max(1u, first - first % kReadAhead);
    // Kept between misses: a fresh buffer would be zeroed and faulted in on every miss.
    readBuffer_.resize(size_t(kReadAhead) * kPageSize);
    std::vector<char>& buffer = readBuffer_;
    size_t got = file_.readAt(uint64_t(start) * kPageSize, {buffer.data(), buffer.size()});
    uint32_t pages = uint32_t(got / kPageSize);
    if (first - start >= pages)
        damaged("page at " + std::to_string(uint64_t(first) * kPageSize) + " cut short");
    for (uint32_t i = 0; i < pages; ++i)
        if (!cache_.find(start + i))
            std::memcpy(takeSlot(start + i).data, buffer.data() + size_t(i) * kPageSize, kPageSize);
}

NtxPage& NtxPageStore::page(uint32_t offset) {
    uint32_t n = offset / kPageSize;
    NtxPage* p = offset % kPageSize == 0 ? cache_.find(n) : nullptr;
    if (!p)
        p = loadPage(offset);
    if (!p->checked)
        checkPage(*p);
    return *p;
}

// The checks that keep every later access within the page and the file. Order of keys and the
// shape of the tree are left to check(): they cannot make an access go astray.
void NtxPageStore::checkPage(NtxPage& page) {
    if (std::string fault = pageFault(page.data, page.offset); !fault.empty())
        damaged(fault);
    checkKeyOrder(page.data, page.offset);
    page.checked = true;
}

void NtxPageStore::checkKeyOrder(const char* data, uint32_t offset) {
    // The file does not say by which collation its keys were ordered: one built under another (by
    // another program, or a station set otherwise) looks sound, and every key this station files
    // or seeks among keys it orders otherwise goes astray. A walk of every key at each open would
    // cost the start its flatness; the pages this station reads anyway show it where they hold
    // letters the two orders place apart, before anything is written into them.
    size_t n = size_t(layout_.keyLength);
    int k = get16(data + kCountAt);
    const char* previous = nullptr;
    for (int i = 0; i < k; ++i) {
        const char* key = data + get16(data + kOffsetsAt + 2 * i) + kItemKeyAt;
        if (previous && collation_->compare(previous, key, n) > 0)
            damaged(
                "keys out of order for this station in page at " + std::to_string(offset) +
                " (built under another collation, or changed by another program); create the index again");
        previous = key;
    }
}

void NtxPageStore::tellBuildAgain() {
    // The note is written under the table's header lock, which writers take before this index's
    // lock: asked for while this one is held, it could wait for a writer that waits for this one.
    // The write lock is kept between operations only for a table opened exclusively, which takes no
    // header lock.
    if (!buildAgainDue_ || readDepth_ > 0 || writeDepth_ > 0 || updateDepth_ > 0 || unit_ ||
        lock_ == LockState::Shared)
        return;
    buildAgainDue_ = false;
    if (buildAgainHook_)
        buildAgainHook_(refusal_ ? refusal_->osCode : 0);
}

std::string NtxPageStore::pageFault(const char* data, uint32_t offset) const {
    const Layout& l = layout_;
    auto where = [&] { return " in page at " + std::to_string(offset); };
    int k = get16(data + kCountAt);
    if (k > l.maxKeys)
        return std::to_string(k) + " keys" + where() + ", at most " + std::to_string(l.maxKeys) + " fit";
    // Every page read passes here. A page as a build or a split wrote it holds its item offsets in
    // slot order, all within the page, as one comparison tells; others are summed up without a
    // branch each, and looked at one by one only to name a fault.
    uint32_t low = itemsAt(l.maxKeys);
    uint32_t high = kPageSize - uint32_t(l.itemSize);
    uint16_t lowest = UINT16_MAX, highest = 0;
    if (std::memcmp(data + kOffsetsAt, slotOrder_, 2 * size_t(l.maxKeys + 1)) == 0)
        lowest = highest = uint16_t(low);
    else
        for (int i = 0; i <= l.maxKeys; ++i) {
            uint16_t off = get16(data + kOffsetsAt + 2 * i);
            lowest = std::min(lowest, off);
            highest = std::max(highest, off);
        }
    if (lowest < low || highest > high) {
        for (int i = 0; i <= l.maxKeys; ++i) {
            uint32_t off = get16(data + kOffsetsAt + 2 * i);
            if (off < low || off > high)
                return "item offset " + std::to_string(off) + where();
        }
    }
    uint32_t misaligned = 0;
    int leaves = 0;
    for (int i = 0; i <= k; ++i) {
        uint32_t child = get32(data + get16(data + kOffsetsAt + 2 * i));
        misaligned |= child % kPageSize;
        leaves += child == 0;
    }
    if (misaligned == 0 && (leaves == 0 || leaves == k + 1))
        return {};
    bool leaf = get32(data + get16(data + kOffsetsAt)) == 0;
    for (int i = 0; i <= k; ++i) {
        uint32_t child = get32(data + get16(data + kOffsetsAt + 2 * i));
        if ((child == 0) != leaf)
            return "leaf and branch items mixed" + where();
        if (child % kPageSize != 0)
            return "child page offset " + std::to_string(child) + where();
    }
    return {};
}

std::string NtxPageStore::slotFault(const char* data, uint32_t offset) const {
    const size_t slots = size_t(layout_.maxKeys) + 1;
    if (std::memcmp(data + kOffsetsAt, slotOrder_, 2 * slots) == 0)
        return {};
    std::array<uint16_t, kMostItems> starts;
    for (size_t i = 0; i < slots; ++i)
        starts[i] = get16(data + kOffsetsAt + 2 * i);
    std::sort(starts.begin(), starts.begin() + slots);
    for (size_t i = 1; i < slots; ++i)
        if (starts[i] - starts[i - 1] < layout_.itemSize)
            return "overlapping items (page at " + std::to_string(offset) + ")";
    return {};
}

const char* NtxPageStore::rawPage(uint32_t offset) {
    uint32_t n = offset / kPageSize;
    NtxPage* p = offset % kPageSize == 0 ? cache_.find(n) : nullptr;
    return (p ? p : loadPage(offset))->data;
}

void NtxPageStore::keepPreImage(const NtxPage& page) {
    if (unit_ && !page.dirty && page.offset < unitSize_)
        preImages_.emplace_back(page.offset, std::string(page.data, kPageSize));
}

NtxPage& NtxPageStore::writable(uint32_t offset) {
    NtxPage& p = page(offset);
    keepPreImage(p);
    if (!p.dirty) {
        p.dirty = true;
        dirty_.push_back(offset / kPageSize);
    }
    ++generation_;
    return p;
}

NtxPage& NtxPageStore::allocate() {
    uint32_t offset;
    if (freeList_ != 0) {
        offset = freeList_;
        // A free page's content is not a tree page; read it raw.
        uint32_t next = get32(rawPage(offset) + kNextFreeAt);
        if (next % kPageSize != 0 || next == offset)
            damaged("free list entry " + std::to_string(next) + " at page " + std::to_string(offset));
        freeList_ = next;
        headerChanged_ = true;
    } else {
        offset = uint32_t(std::max<uint64_t>(fileEnd_, kPageSize));
        offset += (kPageSize - offset % kPageSize) % kPageSize;
        if (uint64_t(offset) + kPageSize > UINT32_MAX)
            throw Error("index file full", file_.path(), gen::kFull);
        fileEnd_ = uint64_t(offset) + kPageSize;
    }
    uint32_t n = offset / kPageSize;
    NtxPage& p = takeSlot(n);
    keepPreImage(p);
    std::memset(p.data, 0, kPageSize);
    for (int i = 0; i <= layout_.maxKeys; ++i)
        put16(p.data + kOffsetsAt + 2 * i, uint16_t(itemsAt(layout_.maxKeys) + i * layout_.itemSize));
    p.offset = offset;
    p.checked = true;
    // The tree's change puts keys into it that lie between its parent's.
    p.fitsParent = true;
    p.fresh = true;
    if (!p.dirty) {
        p.dirty = true;
        dirty_.push_back(n);
    }
    ++generation_;
    return p;
}

void NtxPageStore::release(uint32_t offset) {
    NtxPage& p = writable(offset);
    std::memset(p.data, 0, kPageSize);
    put32(p.data + kNextFreeAt, freeList_);
    p.checked = false;
    freeList_ = offset;
    headerChanged_ = true;
}

void NtxPageStore::truncateTree() {
    dropCache();
    file_.truncate(kPageSize);
    fileEnd_ = kPageSize;
    freeList_ = 0;
    headerChanged_ = true;
    appendBuffer_.clear();
    appendStart_ = kPageSize;
}

uint32_t NtxPageStore::appendPageRaw(const char* data) {
    uint64_t offset = appendStart_ + appendBuffer_.size();
    if (offset + kPageSize > UINT32_MAX)
        throw Error("index file full", file_.path(), gen::kFull);
    appendBuffer_.append(data, kPageSize);
    if (appendBuffer_.size() >= kAppendRun) {
        file_.writeAt(appendStart_, {appendBuffer_.data(), appendBuffer_.size()});
        appendStart_ += appendBuffer_.size();
        appendBuffer_.clear();
    }
    return uint32_t(offset);
}

void NtxPageStore::finishAppend() {
    if (!appendBuffer_.empty())
        file_.writeAt(appendStart_, {appendBuffer_.data(), appendBuffer_.size()});
    appendStart_ += appendBuffer_.size();
    appendBuffer_.clear();
    appendBuffer_.shrink_to_fit();
    fileEnd_ = appendStart_;
    ++generation_;
    headerChanged_ = true;
}

}  // namespace host::db
