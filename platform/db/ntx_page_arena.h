#pragma once
// The memory of an index's cached pages: pages are carved from large blocks, and dropping the
// cache hands every page back at once, so walking a big index costs neither an allocation nor a
// freshly faulted page per page read.

#include <cstddef>
#include <memory>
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
            blocks_.push_back(std::unique_ptr<NtxPage[]>(new NtxPage[kBlockPages]));
        NtxPage* p = &blocks_[used_ / kBlockPages][used_ % kBlockPages];
        ++used_;
        p->offset = 0;
        p->dirty = p->fresh = p->checked = false;
        p->subtreeCount = 0;
        p->countGeneration = 0;
        return p;
    }

    // Every page taken so far is free again; the blocks stay for the next pages.
    void reset() { used_ = 0; }

private:
    static constexpr size_t kBlockPages = 256;

    std::vector<std::unique_ptr<NtxPage[]>> blocks_;
    size_t used_ = 0;
};

}  // namespace host::db
