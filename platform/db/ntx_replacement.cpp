// An index file put in place of the one a station has open: the old file retired, so that every
// station reading it learns of the new one, and the new one taken up (docs/database-files.md, "A
// file replaced under a station").

#include <sys/mman.h>

#include <cerrno>
#include <functional>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/db/checked_file.h"
#include "platform/db/db_error.h"
#include "platform/db/ntx_header.h"
#include "platform/db/ntx_page_store.h"

namespace host::db {

using namespace ntx;

DbFile NtxPageStore::openToRetire(const std::string& path) noexcept {
    // Never through a link or a second name laid at the index's name: its version and change count
    // would be raised in another user's file. Such a name is replaced by the rename all the same.
    try {
        DbFile old;
        openChecked(path, OpenMode::ReadWrite, old);
        return old;
    } catch (const Error&) {
        return {};
    }
}

void NtxPageStore::retire(DbFile& old) noexcept {
    // Under the write lock, as every change of the header: a reader holding its shared lock keeps a
    // picture of pages that belong together.
    try {
        old.lock(kLockOffset, kLockLength, true);
    } catch (const Error&) {
        return;
    }
    try {
        char h[kChangeCountAt + 4];
        if (old.readAt(0, {h, sizeof h}) == sizeof h)
            moveIndexCounts(old, h, uint16_t(get16(h + kVersionAt) + 1), get32(h + kChangeCountAt) + 1);
    } catch (const Error&) {
    }
    old.unlock(kLockOffset, kLockLength);
}

std::string NtxPageStore::orderFault(const DbFile& file, const char* h, uint64_t& keys,
                                     const uint32_t* records) const {
    keys = 0;
    std::string recordKey;
    uint64_t size = file.size();
    if (std::string fault = lengthFault(size); !fault.empty())
        return fault;
    uint64_t pages = size / kPageSize;
    std::vector<bool> seen(pages, false);
    std::string previous;
    std::unordered_set<uint32_t> recordsOfKey;  // under the previous key
    char data[kPageSize];
    // Depth first, each page's items in order, a child before the key that follows it.
    std::function<std::string(uint32_t, int)> walk = [&](uint32_t offset, int depth) -> std::string {
        uint64_t n = offset / kPageSize;
        if (depth > 32 || offset % kPageSize != 0 || n == 0 || n >= pages || seen[n])
            return "page at " + std::to_string(offset) + " is not a page of the tree";
        seen[n] = true;
        if (file.readAt(offset, {data, kPageSize}) < kPageSize)
            return "page at " + std::to_string(offset) + " cut short";
        if (std::string fault = pageFault(data, offset); !fault.empty())
            return fault;
        // Another program's page may name one item twice among its free offsets, which no read
        // minds; the next key this station files there would go over a key of the tree.
        if (std::string fault = slotFault(data, offset); !fault.empty())
            return fault;
        std::string page(data, kPageSize);
        int k = get16(page.data() + kCountAt);
        for (int i = 0; i <= k; ++i) {
            const char* item = page.data() + get16(page.data() + kOffsetsAt + 2 * i);
            if (uint32_t child = get32(item + kItemChildAt); child != 0)
                if (std::string fault = walk(child, depth + 1); !fault.empty())
                    return fault;
            if (i == k)
                break;
            const char* key = item + kItemKeyAt;
            uint32_t recno = get32(item + kItemRecnoAt);
            int c = previous.empty() ? -1 : collation_->compare(previous.data(), key, size_t(layout_.keyLength));
            if (c > 0)
                return "keys out of this station's order in page at " + std::to_string(offset);
            // Equal keys in any order of their records, as other tools file them, but each record once;
            // in a unique index each key once.
            if (c == 0 && h[kUniqueAt] != 0)
                return "a key twice in a unique index in page at " + std::to_string(offset);
            if (c < 0)
                recordsOfKey.clear();
            if (!recordsOfKey.insert(recno).second)
                return "record " + std::to_string(recno) + " twice under one key in page at " +
                       std::to_string(offset);
            if (records && recordKey_) {
                if (recno == 0 || recno > *records)
                    return "a key of record " + std::to_string(recno) + " in a table of " +
                           std::to_string(*records) + " records";
                recordKey_(recno, recordKey);
                if (recordKey.compare(0, std::string::npos, key, size_t(layout_.keyLength)) != 0)
                    return "the key of record " + std::to_string(recno) + " is not the record's";
            }
            previous.assign(key, size_t(layout_.keyLength));
            ++keys;
        }
        return {};
    };
    return walk(get32(h + kRootAt), 0);
}

bool NtxPageStore::followReplacement() {
    if (file_.stillNamedByPath())
        return false;
    // Whatever this station wrote to the old file would be lost to everyone else, and the keys others
    // write to the new one would be missing here. The new one is what every station opening the
    // table now uses: built again by another station (under the table's file lock, so holding every
    // record) or by another program, it serves as well as the old one did, as long as it orders the
    // same keys in the same pages.
    auto replaced = [&](const std::string& what) {
        return Error("the index was replaced while in use by " + what + "; open the table again", file_.path(),
                     gen::kRead, ESTALE);
    };
    auto refuse = [&](const std::string& what) { this->refuse(replaced(what), false); };
    // One that fits no station of this table stays refused after the table is opened again: noted to
    // be built again. Its outer pages may look sound to the next open, which walks no keys, and its
    // seeks would then miss keys this station wrote, a record looked for before it is added filed twice.
    auto refuseToBuildAgain = [&](const std::string& what) { this->refuse(replaced(what), true); };
    LockState held = lock_;
    if (held != LockState::None)
        unlock();
    // Retired first, one index lock at a time: stations still reading the old file go to their lock
    // and take up the new one too, instead of missing the keys written there. Not through a second
    // name given to the old file since (another user's file now).
    try {
        checkOpened(file_);
        if (!file_.readOnly())
            retire(file_);
    } catch (const Error&) {
    }
    DbFile next;
    if (!openChecked(file_.path(), file_.readOnly() ? OpenMode::ReadOnly : OpenMode::ReadWrite, next))
        refuse("nothing: the file was removed");
    // Read under a lock, so that no writer changes it meanwhile: the lock held before, else a shared
    // one for the time of the look (a file refused goes with its lock).
    next.lock(kLockOffset, kLockLength, held == LockState::Exclusive);
    char h[kPageSize];
    if (next.readAt(0, {h, kPageSize}) < kPageSize)
        refuse("a file shorter than an index's header");
    // Another program's index this engine cannot keep (descending, with a condition) is another
    // index, as one of another key expression is: not a fault of every later operation.
    Layout layout;
    try {
        layout = layoutOf(h);
    } catch (const Error& e) {
        if (e.genCode != gen::kUnsupported)
            throw;
        refuse("an index this station cannot keep (" + e.description + ")");
    }
    if (!(layout == layout_))
        refuse("an index of another key expression or page layout");
    // The file does not say by which collation its keys were ordered: one built under another
    // (same layout, the letters in another order) would be taken up and then damaged by every key
    // this station files among them. Its keys are walked once, as this station orders them.
    // One built from an older copy of the table lacks the keys of the records added since, or holds
    // the keys records had before, this station's own among them: its seeks would miss them, and a
    // record looked for before it is added again would be filed twice. Every record has its key,
    // deleted ones too; each key is compared with its record's in the same walk (the table's records
    // stay as the keys say while this lock is held: a writer of this file holds it from before its
    // records are written until the table counts them).
    std::optional<uint32_t> records;
    if (recordCount_)
        records = recordCount_();
    // Another program's later store through a mapping it made writable before would move no
    // change time of the file taken up as walked.
    next.writeBackEveryPage();
    const FileFacts walked = factsOf(next.fd());
    std::string fault;
    uint64_t keys = 0;
    try {
        fault = orderFault(next, h, keys, records ? &*records : nullptr);
    } catch (const Error& e) {
        fault = e.description;
    }
    if (!fault.empty())
        refuseToBuildAgain("an index that does not fit this station (" + fault + ")");
    if (records)
        if (std::string fault = countFault(keys, *records); !fault.empty())
            refuseToBuildAgain("an index of another state of the table (" + fault + ")");
    unmap();
    file_ = std::move(next);
    if (held == LockState::None)
        file_.unlock(kLockOffset, kLockLength);
    lock_ = held;
    head_.clear();
    takeHeader(h);
    ++filesTakenUp_;
    // Walked against the table's records: known to fit from here on, its writes watched.
    if (takeUpHook_ && records)
        takeUpHook_(file_, walked);
    return true;
}

std::string NtxPageStore::tableFault(uint32_t records) {
    uint64_t keys = 0;
    std::string fault;
    try {
        fault = orderFault(file_, header_, keys, &records);
    } catch (const Error& e) {
        // A failed read tells nothing of the index.
        if (e.genCode != gen::kCorruption)
            throw;
        fault = e.description;
    }
    if (fault.empty())
        fault = countFault(keys, records);
    return fault;
}

std::string NtxPageStore::countFault(uint64_t keys, uint32_t records) const {
    uint64_t wanted = records;
    if (layout_.unique && recordKey_ && keys != records) {
        // Records of one key have one entry: as many entries as the records give keys, each a
        // record's own (walked), none twice, is every key the records give.
        std::unordered_set<std::string> given;
        std::string key;
        for (uint32_t r = 1; r <= records; ++r) {
            recordKey_(r, key);
            given.insert(key);
        }
        wanted = given.size();
    }
    if (keys == wanted)
        return {};
    return std::to_string(keys) + " keys for " + std::to_string(records) + " records" +
           (wanted != records ? " of " + std::to_string(wanted) + " keys" : "");
}

void NtxPageStore::unmap() {
    if (map_)
        ::munmap(const_cast<char*>(map_), mapLength_);
    map_ = nullptr;
    writable_ = nullptr;
    mapLength_ = 0;
    mapTried_ = false;
    unmappedReads_ = 0;
    unmappedVersionReads_ = 0;
}

}  // namespace host::db
