#pragma once
// The memory of an index's cached pages: pages are carved from large blocks, and dropping the
// cache hands every page back at once, so walking a big index costs neither an allocation nor a
// freshly faulted page per page read.

#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

#include "platform/db/ntx_format.h"

namespace host::db {

struct NtxPage {
    char data[ntx::kPageSize];
    uint32_t offset = 0;
    bool dirty = false;
    bool fresh = false;        // allocated by the change being written; nothing points to it yet on disk
    bool checked = false;      // passed the structural checks of one page
    int64_t subtreeCount = 0;  // keys in the subtree below, valid at countGeneration
    uint64_t countGeneration = 0;
};

class NtxPageArena {
public:
    // A page with its bookkeeping reset and its bytes undefined. Valid until the next reset().
    NtxPage* take() {
        if (used_ == blocks_.size() * kBlockPages)
            blocks_.push_back(std::unique_ptr<Block>(new Block));
        std::byte* at = blocks_[used_ / kBlockPages]->bytes + (used_ % kBlockPages) * sizeof(NtxPage);
        ++used_;
        // Built only when taken: a block's memory is touched page by page as the cache grows, so an
        // index of which a few pages are read (every index at open) faults in only those.
        return new (at) NtxPage;
    }

    // Every page taken so far is free again; the blocks stay for the next pages.
    void reset() { used_ = 0; }

private:
    static constexpr size_t kBlockPages = 256;

    static_assert(std::is_trivially_destructible_v<NtxPage>);
    // Left uninitialised until a page is taken from it.
    struct Block {
        alignas(NtxPage) std::byte bytes[kBlockPages * sizeof(NtxPage)];
    };

    std::vector<std::unique_ptr<Block>> blocks_;
    size_t used_ = 0;
};

}  // namespace host::db
