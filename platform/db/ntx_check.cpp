// The structural check: everything an index file must satisfy, walked page by page.

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>

#include "platform/core/error.h"
#include "platform/db/db_error.h"
#include "platform/db/ntx_tree.h"

namespace host::db {

using namespace ntx;

namespace {

class Checker {
public:
    Checker(NtxPageStore& store, int keyLength) : store_(store), keyLength_(keyLength) {}

    std::string run() {
        uint64_t size = store_.fileSize();
        if (std::string fault = NtxPageStore::lengthFault(size); !fault.empty())
            return fault;
        if (size % kPageSize != 0)
            return "file length " + std::to_string(size) + " is not a whole number of pages";
        seen_.assign(size / kPageSize, 0);
        if (std::string fault = walk(store_.root(), 0); !fault.empty())
            return fault;
        return checkFreeList();
    }

private:
    static std::string at(uint32_t offset) { return " (page at " + std::to_string(offset) + ")"; }

    std::string walk(uint32_t offset, int depth) {
        if (depth >= NtxTree::kMaxDepth)
            return "tree deeper than " + std::to_string(NtxTree::kMaxDepth) + " levels" + at(offset);
        uint32_t n = offset / kPageSize;
        if (offset % kPageSize != 0 || n == 0 || n >= seen_.size())
            return "page offset " + std::to_string(offset) + " outside the file";
        if (seen_[n])
            return "page reached twice" + at(offset);
        seen_[n] = 1;
        char* d = store_.page(offset).data;
        int k = get16(d + kCountAt);
        if (k == 0 && depth > 0)
            return "empty page inside the tree" + at(offset);
        if (std::string fault = store_.slotFault(d, offset); !fault.empty())
            return fault;
        auto item = [&](int i) { return d + get16(d + kOffsetsAt + 2 * i); };
        bool leaf = get32(item(0) + kItemChildAt) == 0;
        if (leaf) {
            if (leafDepth_ < 0)
                leafDepth_ = depth;
            else if (leafDepth_ != depth)
                return "leaves at depths " + std::to_string(leafDepth_) + " and " + std::to_string(depth) +
                       at(offset);
        }
        for (int i = 0; i <= k; ++i) {
            if (!leaf) {
                if (std::string fault = walk(get32(item(i) + kItemChildAt), depth + 1); !fault.empty())
                    return fault;
                // The walk below may have loaded pages; the page itself stays where it is.
            }
            if (i == k)
                break;
            const char* key = item(i) + kItemKeyAt;
            uint32_t recno = get32(item(i) + kItemRecnoAt);
            int c = havePrevious_ ? store_.collation().compare(previousKey_.data(), key, size_t(keyLength_)) : -1;
            if (c > 0)
                return "keys out of order" + at(offset);
            // Equal keys in any order of their records (other tools file the last record first), but
            // each record once.
            if (c < 0)
                recordsOfKey_.clear();
            if (!recordsOfKey_.insert(recno).second)
                return "record " + std::to_string(recno) + " twice under one key" + at(offset);
            previousKey_.assign(key, size_t(keyLength_));
            havePrevious_ = true;
        }
        return {};
    }

    std::string checkFreeList() {
        uint32_t offset = store_.freeList();
        while (offset != 0) {
            uint32_t n = offset / kPageSize;
            if (offset % kPageSize != 0 || n == 0 || n >= seen_.size())
                return "free list offset " + std::to_string(offset) + " outside the file";
            if (seen_[n] == 1)
                return "page both in the tree and in the free list" + at(offset);
            if (seen_[n] == 2)
                return "free list runs in a circle" + at(offset);
            seen_[n] = 2;
            offset = get32(store_.rawPage(offset) + kNextFreeAt);
        }
        return {};
    }

    NtxPageStore& store_;
    int keyLength_;
    std::vector<uint8_t> seen_;  // 1 in the tree, 2 free
    int leafDepth_ = -1;
    bool havePrevious_ = false;
    std::string previousKey_;
    std::unordered_set<uint32_t> recordsOfKey_;  // under the previous key
};

std::function<void(const std::string&)>& checkReadHook() {
    static std::function<void(const std::string&)> hook;
    return hook;
}

// The pages the quick check reads, read straight from the file under the lock the check runs
// under, without entering the index's page cache: a table opened with many indexes would otherwise
// take and fault in cache memory for every one of them, and most of those pages are never wanted
// again; those of the index the area moves by next are kept (keep). The first bytes of the file may
// be at hand from the open already; the first page that is not (the root) is read together with the
// pages before it, since an index built in one pass ends with its root and the right path just before
// it.
class CheckPages {
public:
    CheckPages(NtxPageStore& store, bool keysInOrder, bool keep)
        : store_(store), head_(store.headUnderLock()), keysInOrder_(keysInOrder), keep_(keep) {}

    // The checked page at offset. Valid up to the next call.
    const char* page(uint32_t offset) {
        if (offset == 0 || offset % kPageSize != 0)
            outside(offset);
        // A page the index has cached is what the file holds under this lock, and checked.
        if (const NtxPage* cached = store_.cached(offset))
            return cached->data;
        const char* p = within(head_, 0, offset);
        if (!p)
            p = within(near(), nearStart_, offset);
        if (!p && nearLength_ == 0) {
            if (checkReadHook())
                checkReadHook()(store_.path());
            nearStart_ = offset < kPageSize + kNearBefore ? kPageSize : offset - kNearBefore;
            nearLength_ = store_.file().readAt(nearStart_, {near_, size_t(offset + kPageSize - nearStart_)});
            p = within(near(), nearStart_, offset);
        }
        if (!p) {
            if (checkReadHook())
                checkReadHook()(store_.path());
            if (store_.file().readAt(offset, alone_) < kPageSize)
                outside(offset);
            p = alone_;
        }
        if (std::string fault = store_.pageFault(p, offset); !fault.empty())
            store_.damaged(fault);
        if (!keysInOrder_)
            store_.checkKeyOrder(p, offset);
        if (keep_)
            store_.keepRead(offset, p);
        return p;
    }

    // Asks the disk for the page unless it is at hand here.
    void prefetch(uint32_t offset) {
        if (!within(head_, 0, offset) && !within(near(), nearStart_, offset))
            store_.prefetch(offset);
    }

private:
    static constexpr uint64_t kNearBefore = 7 * kPageSize;

    std::string_view near() const { return {near_, nearLength_}; }

    static const char* within(std::string_view bytes, uint64_t start, uint32_t offset) {
        if (offset < start || offset + uint64_t(kPageSize) > start + bytes.size())
            return nullptr;
        return bytes.data() + (offset - start);
    }

    [[noreturn]] void outside(uint32_t offset) const {
        store_.damaged("page offset " + std::to_string(offset) + " outside the file");
    }

    NtxPageStore& store_;
    std::string_view head_;
    bool keysInOrder_;
    bool keep_;
    uint64_t nearStart_ = 0;
    size_t nearLength_ = 0;
    char near_[kNearBefore + kPageSize];
    char alone_[kPageSize];
};

// Damage the check met is its answer; anything else (a read that failed, a lock's wait that ran out)
// stopped it before it could tell.
std::string faultOrThrow(const Error& e) {
    if (e.genCode != gen::kCorruption)
        throw;
    return e.description;
}

}  // namespace

void setCheckReadHook(std::function<void(const std::string& path)> hook) {
    checkReadHook() = std::move(hook);
}

std::string NtxTree::quickCheck(uint32_t recordCount, bool keysInOrder, bool keepPages) {
    try {
        CheckPages pages(*store_, keysInOrder, keepPages);
        auto item = [](const char* d, int i) { return d + get16(d + kOffsetsAt + 2 * i); };
        auto recnosFit = [&](const char* d, uint32_t offset) -> std::string {
            // Every key's, without a branch each (0 wraps past every count); one by one only to
            // name the fault.
            int k = get16(d + kCountAt);
            bool outside = false;
            for (int i = 0; i < k; ++i)
                outside |= get32(item(d, i) + kItemRecnoAt) - 1 >= recordCount;
            if (!outside)
                return {};
            bool leaf = get32(item(d, 0) + kItemChildAt) == 0;
            for (int i = 0; i < k; ++i) {
                uint32_t r = get32(item(d, i) + kItemRecnoAt);
                if (r == 0 || r > recordCount)
                    return "key of record " + std::to_string(r) + " in a table of " +
                           std::to_string(recordCount) + " records" + (leaf ? " (leaf" : " (branch") +
                           " page at " + std::to_string(offset) + ")";
            }
            return {};
        };
        uint32_t root = store_->root();
        const char* d = pages.page(root);
        int k = get16(d + kCountAt);
        bool leaf = get32(item(d, 0) + kItemChildAt) == 0;
        if (k == 0 && !leaf)
            return "the root page at " + std::to_string(root) + " holds no key";
        if (k == 0 && recordCount > 0)
            return "no keys for a table of " + std::to_string(recordCount) + " records";
        if (std::string fault = recnosFit(d, root); !fault.empty())
            return fault;
        // Both outer paths reach the leaves at one depth, and a tree that deep can hold every record:
        // a root pointing into the middle of the tree shows as too few levels.
        // The paths go down side by side, and the next page of the right one is asked of the disk
        // while the left one's is read: a cold open waits about once a level instead of twice.
        uint32_t at[2] = {root, root};
        int depths[2] = {1, 1};
        bool reached[2] = {false, false};
        // Each page below the root against the parent's key beside its link (fitParent): the last
        // key of the left path's page is no greater than its parent's first, the first key of the
        // right path's no less than its parent's last.
        uint32_t parent[2] = {0, 0};  // 0: none to check against
        int link[2] = {0, 0};
        char bound[2][kMaxKeyLength];
        const size_t n = size_t(keyLength_);
        while (!reached[0] || !reached[1]) {
            for (int side = 0; side < 2; ++side) {
                if (reached[side])
                    continue;
                const char* p = pages.page(at[side]);
                if (std::string fault = recnosFit(p, at[side]); !fault.empty())
                    return fault;
                int keys = get16(p + kCountAt);
                if (parent[side] != 0 && keys > 0 &&
                    (side == 0 ? store_->collation().compare(item(p, keys - 1) + kItemKeyAt, bound[0], n) > 0
                               : store_->collation().compare(bound[1], item(p, 0) + kItemKeyAt, n) > 0))
                    return linkFault(at[side], parent[side], link[side]);
                if (get32(item(p, 0) + kItemChildAt) == 0) {
                    reached[side] = true;
                    continue;
                }
                if (++depths[side] > kMaxDepth)
                    return "tree deeper than " + std::to_string(kMaxDepth) + " levels";
                link[side] = side == 0 ? 0 : keys;
                parent[side] = keys > 0 ? at[side] : 0;
                if (keys > 0)
                    std::memcpy(bound[side], item(p, side == 0 ? 0 : keys - 1) + kItemKeyAt, n);
                at[side] = get32(item(p, link[side]) + kItemChildAt);
                if (side == 1)
                    pages.prefetch(at[side]);
            }
        }
        if (depths[0] != depths[1])
            return "leaves at depths " + std::to_string(depths[0]) + " and " + std::to_string(depths[1]);
        uint64_t capacity = 0;
        for (int h = 0; h < depths[0] && capacity < recordCount; ++h)
            capacity = uint64_t(maxKeys_) + uint64_t(maxKeys_ + 1) * capacity;
        if (capacity < recordCount)
            return "a tree of " + std::to_string(depths[0]) + " levels cannot hold the keys of " +
                   std::to_string(recordCount) + " records";
        return {};
    } catch (const Error& e) {
        return faultOrThrow(e);
    }
}

std::string NtxTree::check() {
    try {
        return Checker(*store_, keyLength_).run();
    } catch (const Error& e) {
        return faultOrThrow(e);
    }
}

}  // namespace host::db
