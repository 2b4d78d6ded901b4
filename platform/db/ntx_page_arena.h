#pragma once
// The memory of an index's cached pages: pages are carved from large blocks, and dropping the
// cache hands every page back at once, so walking a big index costs neither an allocation nor a
// freshly faulted page per page read.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

#include "platform/db/ntx_format.h"

namespace host::db {

// The bookkeeping comes first and the page aligned to a cache line: a search that reaches a page
// finds the checked flag, the key count and the first item offsets in one line.
struct alignas(64) NtxPage {
    uint32_t offset = 0;
    bool dirty = false;
    bool fresh = false;        // allocated by the change being written; nothing points to it yet on disk
    bool checked = false;      // passed the structural checks of one page
    bool fitsParent = false;   // its keys lie between its parent's on either side of it (NtxTree)
    int64_t subtreeCount = 0;  // keys in the subtree below, valid at countGeneration
    uint64_t countGeneration = 0;
    char data[ntx::kPageSize];
};

class NtxPageArena {
public:
    NtxPageArena() = default;
    NtxPageArena(const NtxPageArena&) = delete;
    NtxPageArena& operator=(const NtxPageArena&) = delete;
    ~NtxPageArena();

    // A page with its bookkeeping reset and its bytes undefined. Valid until the next reset().
    NtxPage* take() {
        if (block_ == blocks_.size() || used_ == blocks_[block_].pages) {
            if (block_ < blocks_.size())
                ++block_;
            if (block_ == blocks_.size())
                grow();
            used_ = 0;
        }
        std::byte* at = blocks_[block_].bytes + used_ * sizeof(NtxPage);
        ++used_;
        ++taken_;
        // Built only when taken: a block's memory is touched page by page as the cache grows, so an
        // index of which a few pages are read (every index at open) faults in only those.
        return new (at) NtxPage;
    }

    // Every page taken so far is free again; the blocks stay for the next pages.
    void reset() {
        block_ = 0;
        used_ = 0;
        taken_ = 0;
    }

    // The pages taken since the last reset.
    size_t taken() const { return taken_; }

private:
    static_assert(std::is_trivially_destructible_v<NtxPage>);

    // Where a block's memory comes from, and goes back to.
    enum class Kind { WithIndex, Heap, Huge };
    struct Block {
        std::byte* bytes;  // left uninitialised until a page is taken from it
        size_t pages;
        Kind kind;
    };
    void grow();

    std::vector<Block> blocks_;
    size_t block_ = 0;  // the block pages are taken from
    size_t used_ = 0;   // pages taken from it
    size_t taken_ = 0;  // from all blocks
};

}  // namespace host::db
