#pragma once
// The B-tree of an NTX file over its page store: search, walks, insert, erase, counting, bulk
// build and the structural check. Every method runs inside one of the store's read or write
// operations (NtxIndex arranges that); keys are exactly the key length.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/index_memory.h"
#include "platform/db/ntx_build_keys.h"
#include "platform/db/ntx_index.h"
#include "platform/db/ntx_page_store.h"

namespace host::db {

class NtxTree : public KeptWithIndex {
public:
    explicit NtxTree(std::unique_ptr<NtxPageStore> store);

    NtxPageStore& store() { return *store_; }

    bool insert(const char* key, uint32_t recno);
    bool erase(const char* key, uint32_t recno);

    std::optional<IndexEntry> first();
    std::optional<IndexEntry> last();
    // The entry after (before) the given one, written into `to`, whose key keeps its memory; `key`
    // may be `to`'s own. False at the end, `to` unchanged.
    bool next(const char* key, uint32_t recno, IndexEntry& to);
    bool prev(const char* key, uint32_t recno, IndexEntry& to);
    // Writes the entry found into `to`, whose key keeps its memory; false when nothing is found, `to`
    // unchanged.
    bool seek(std::string_view prefix, bool soft, IndexEntry& to);
    // The record number of the entry `ahead` places after the one last answered, when the pages at
    // hand say it without reading any; 0 otherwise. Outside any operation: a hint, which may be out of date.
    uint32_t following(int ahead) const;

    uint32_t keyNo(const char* key, uint32_t recno);
    uint32_t count();

    // REQUIRES: an empty tree; keys of the key length. Sorts the keys.
    void build(NtxBuildKeys& keys);
    // Sorts the keys and inserts them in order; into an empty tree as a bulk build of pages taken
    // from the store (inside a unit, where nothing may reach the file before its log record). A unique
    // index keeps the lowest record number of a key and no key it holds already.
    void insertSorted(NtxBuildKeys& keys);
    // Where a bulk build of `keys` keys into a new file puts the left path below the root: file
    // offsets from the root's child down to the leftmost leaf, for a key length whose tree takes
    // `pages` pages after the header; empty when none does. A file built so and not changed since
    // holds its path there, which an open can ask the disk for before it has read the header that
    // gives the key length.
    static std::vector<uint32_t> bulkBuiltLeftPath(uint64_t keys, uint64_t pages);

    std::string check();
    // The checks that cost a few pages: see NtxIndex::quickCheck.
    std::string quickCheck(uint32_t recordCount, bool keysInOrder, bool keepPages);

    // Deepest tree a file can hold; deeper means pages that point back up.
    static constexpr int kMaxDepth = 32;

    struct Path {
        int depth = 0;
        uint32_t page[kMaxDepth];
        int pos[kMaxDepth];
    };

private:
    template <class Before>
    bool lowerBound(Path& path, Before before, bool toLeaf = false);
    bool locate(Path& path, const char* key, uint32_t recno);
    // Damage, unless the keys of the page the parent page links to at pos lie between the parent's
    // keys on either side of that link; marks the page so checked. Each page is checked once a
    // reading (on its first use after it entered the cache): two key comparisons.
    void fitParent(NtxPage& child, const NtxPage& parent, int pos);
    // What fitParent finds wrong, also for the open's check.
    static std::string linkFault(uint32_t child, uint32_t parent, int pos);
    // The page at offset, which the path's last page links to at its last position (the root when
    // the path is empty), checked against that page (fitParent).
    NtxPage& pageBelow(const Path& path, uint32_t offset);
    // The page the parent links to at pos, checked against it (fitParent).
    NtxPage& child(NtxPage& parent, int pos);
    void push(Path& path, uint32_t page, int pos);
    bool leftmost(Path& path, uint32_t page);
    bool rightmost(Path& path, uint32_t page);
    bool stepNext(Path& path);
    bool stepPrev(Path& path);
    // Writes the entry the path ends at into `to` and keeps the path for the next walk; false when
    // not found.
    bool remember(const Path& path, bool found, IndexEntry& to);
    bool walk(const char* key, uint32_t recno, IndexEntry& to, bool forward);
    int compareEntry(const char* keyA, uint32_t recnoA, const char* keyB, uint32_t recnoB) const;

    void insertItem(Path& path, int level, int pos, uint32_t child, const char* key, uint32_t recno);
    void removeItem(uint32_t page, int pos);
    void rebalance(Path& path, int level);
    int64_t countSubtree(NtxPage& page, int depth);

    bool empty();
    // Writes the sorted keys as a balanced tree of nearly full pages; place puts a page's bytes in
    // the file and answers its offset. Answers the root's offset.
    using PagePlacer = std::function<uint32_t(const char* page)>;
    uint32_t writeTree(const NtxBuildKeys& keys, const PagePlacer& place);
    uint32_t writeSubtree(const NtxBuildKeys& keys, size_t first, size_t n, int height,
                          const PagePlacer& place);

    std::unique_ptr<NtxPageStore> store_;
    int keyLength_;
    int itemSize_;
    int maxKeys_;
    int halfPage_;

    // The position of the entry last answered, so that walks step from it instead of searching.
    Path hint_;
    uint64_t hintGeneration_ = 0;
    std::string hintKey_;
    uint32_t hintRecno_ = 0;
};

}  // namespace host::db
