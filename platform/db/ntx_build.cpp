// Bulk build: the entries are sorted once and written as a balanced tree of nearly full pages,
// page after page to the end of the file, without a single search.

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/core/error.h"
#include "platform/db/db_error.h"
#include "platform/db/ntx_tree.h"

namespace host::db {

using namespace ntx;

namespace {

// Keys a tree of the height holds at most, saturating far beyond any file.
uint64_t capacity(int height, int maxKeys) {
    uint64_t cap = 0;
    for (int h = 0; h < height; ++h) {
        cap = uint64_t(maxKeys) + uint64_t(maxKeys + 1) * cap;
        if (cap > (uint64_t(1) << 40))
            return uint64_t(1) << 40;
    }
    return cap;
}

// The height of the lowest tree that holds n keys.
int heightFor(uint64_t n, int maxKeys) {
    int height = 1;
    while (capacity(height, maxKeys) < n)
        ++height;
    return height;
}

// How a subtree of n keys above the leaves spreads them: as few children as the subtrees below can
// hold, the keys between them spread evenly (the first `extra` children one more each); at least
// two, so that no page of the tree is left without a key.
struct Spread {
    size_t children;
    size_t each;
    size_t extra;
};

Spread spread(size_t n, int height, int maxKeys) {
    uint64_t below = capacity(height - 1, maxKeys);
    size_t children = std::max<size_t>(2, size_t((n + 1 + below) / (below + 1)));
    size_t keys = n + 1 >= children ? n - (children - 1) : 0;
    return {children, keys / children, keys % children};
}

// The pages a bulk build writes for a subtree of n keys and the height; 0 for a spread the build
// never makes. Each level holds at most three sizes of subtree, each counted once.
class BuiltPages {
public:
    explicit BuiltPages(int maxKeys) : maxKeys_(maxKeys) {}

    uint64_t of(uint64_t n, int height) {
        if (height == 1)
            return 1;
        for (const Known& k : known_)
            if (k.n == n && k.height == height)
                return k.pages;
        Spread s = spread(n, height, maxKeys_);
        uint64_t pages = 0;
        if (n + 1 >= s.children) {
            uint64_t larger = s.extra ? of(s.each + 1, height - 1) : 0;
            uint64_t smaller = of(s.each, height - 1);
            if ((larger || !s.extra) && smaller)
                pages = 1 + s.extra * larger + (s.children - s.extra) * smaller;
        }
        known_.push_back({n, height, pages});
        return pages;
    }

private:
    struct Known {
        uint64_t n;
        int height;
        uint64_t pages;
    };
    int maxKeys_;
    std::vector<Known> known_;
};

}  // namespace

std::vector<uint32_t> NtxTree::bulkBuiltLeftPath(uint64_t keys, uint64_t pages) {
    std::vector<uint32_t> offsets;
    if (keys == 0 || pages == 0 || pages > (uint64_t(1) << 32) / kPageSize)
        return offsets;
    // Longer keys, fewer a page, more pages: the key length is searched by halves, a handful of
    // counts for any file.
    for (int shortest = kMinKeyLength, longest = kMaxKeyLength; shortest <= longest;) {
        int length = (shortest + longest) / 2;
        int m = maxKeys(length);
        BuiltPages built(m);
        int height = heightFor(keys, m);
        uint64_t count = built.of(keys, height);
        if (count < pages) {
            shortest = length + 1;
            continue;
        }
        if (count > pages) {
            longest = length - 1;
            continue;
        }
        // The leftmost page of each level is the last page of its own subtree, which starts the file.
        for (uint64_t n = keys; height > 1;) {
            Spread s = spread(n, height, m);
            n = s.each + (s.extra ? 1 : 0);
            --height;
            offsets.push_back(uint32_t(built.of(n, height) * kPageSize));
        }
        break;
    }
    return offsets;
}

bool NtxTree::empty() {
    NtxPage& root = store_->page(store_->root());
    return get16(root.data + kCountAt) == 0 && get32(root.data + get16(root.data + kOffsetsAt)) == 0;
}

void NtxTree::build(NtxBuildKeys& keys) {
    if (!empty())
        throw Error("cannot build an index that already holds keys", store_->path(), gen::kArgument);
    keys.sort(store_->collation(), store_->layout().unique);
    store_->truncateTree();
    uint32_t root = writeTree(keys, [&](const char* page) { return store_->appendPageRaw(page); });
    store_->finishAppend();
    store_->setRoot(root);
}

void NtxTree::insertSorted(NtxBuildKeys& keys) {
    keys.sort(store_->collation(), store_->layout().unique);
    if (keys.size() == 0)
        return;
    if (!empty()) {
        // In key order the pages a key needs are those the key before it used: the search runs
        // through cached memory, and each page is changed many times before it is written once.
        for (size_t i = 0; i < keys.size(); ++i)
            insert(keys.key(i), keys.recno(i));
        return;
    }
    // The empty root goes to the free list, so that the first page of the new tree takes its place.
    store_->release(store_->root());
    uint32_t root = writeTree(keys, [&](const char* page) {
        NtxPage& p = store_->allocate();
        std::memcpy(p.data, page, kPageSize);
        return p.offset;
    });
    store_->setRoot(root);
}

uint32_t NtxTree::writeTree(const NtxBuildKeys& keys, const PagePlacer& place) {
    if (keys.size() == 0)
        return writeSubtree(keys, 0, 0, 1, place);
    return writeSubtree(keys, 0, keys.size(), heightFor(keys.size(), maxKeys_), place);
}

// Writes the n entries from first as a subtree of the height; answers its root page. Children
// are written before their parent, so pages reach the file in order.
uint32_t NtxTree::writeSubtree(const NtxBuildKeys& keys, size_t first, size_t n, int height,
                               const PagePlacer& place) {
    char page[kPageSize] = {};
    uint32_t base = itemsAt(maxKeys_);
    for (int i = 0; i <= maxKeys_; ++i)
        put16(page + kOffsetsAt + 2 * i, uint16_t(base + i * itemSize_));
    auto item = [&](int i) { return page + base + size_t(i) * itemSize_; };
    auto put = [&](int i, uint32_t child, size_t entry) {
        char* p = item(i);
        put32(p + kItemChildAt, child);
        put32(p + kItemRecnoAt, keys.recno(entry));
        std::memcpy(p + kItemKeyAt, keys.key(entry), size_t(keyLength_));
    };
    if (height == 1) {
        for (size_t i = 0; i < n; ++i)
            put(int(i), 0, first + i);
        put16(page + kCountAt, uint16_t(n));
        return place(page);
    }
    auto [children, each, extra] = spread(n, height, maxKeys_);
    size_t at = first;
    for (size_t c = 0; c < children; ++c) {
        size_t size = each + (c < extra ? 1 : 0);
        uint32_t child = writeSubtree(keys, at, size, height - 1, place);
        at += size;
        if (c + 1 < children) {
            put(int(c), child, at);
            ++at;
        } else {
            put32(item(int(c)) + kItemChildAt, child);
        }
    }
    put16(page + kCountAt, uint16_t(children - 1));
    return place(page);
}

}  // namespace host::db
