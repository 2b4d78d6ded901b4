#pragma once
// Where each cached page of an index lies, by page number. The table grows in chunks as pages are
// cached: an index of millions of pages of which a few are read (every index at open: the root
// near the end of the file and the two outer paths) allocates and clears a few chunks instead of a
// pointer for every page of the file.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/db/index_memory.h"
#include "platform/db/ntx_page_arena.h"

namespace host::db {

class NtxPageTable {
public:
    // The page, or null when it is not cached.
    NtxPage* find(uint32_t page) const {
        size_t c = page / kChunkPages;
        if (c >= chunks_.size() || !chunks_[c])
            return nullptr;
        return (*chunks_[c])[page % kChunkPages];
    }

    // The page's entry, made (null) when missing.
    NtxPage*& slot(uint32_t page) {
        size_t c = page / kChunkPages;
        if (c >= chunks_.size())
            chunks_.resize(c + 1);
        if (!chunks_[c])
            chunks_[c] = std::make_unique<Chunk>();
        return (*chunks_[c])[page % kChunkPages];
    }

    void clear() { chunks_.clear(); }

private:
    // Half a kilobyte a chunk: the pages an open reads of an index lie far apart (the root at the end,
    // the left path at the start), each in a chunk of its own, and on a fresh heap every page of memory
    // a chunk clears costs a fault (tens of microseconds on a virtual machine).
    static constexpr size_t kChunkPages = 64;
    struct Chunk : KeptWithIndex, std::array<NtxPage*, kChunkPages> {};

    std::vector<std::unique_ptr<Chunk>, IndexMemoryAllocator<std::unique_ptr<Chunk>>> chunks_;
};

}  // namespace host::db
