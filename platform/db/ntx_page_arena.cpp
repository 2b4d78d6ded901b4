#include "platform/db/ntx_page_arena.h"

#include <sys/mman.h>

#include <cstdint>

namespace host::db {

namespace {

// The first pages of every index come from small heap blocks: opening an index reads a few, and
// the very first block is smaller still, so that opening many indexes maps no memory for them.
constexpr size_t kFirstBlockPages = 16;
constexpr size_t kSmallBlockPages = 256;
constexpr size_t kSmallBlocks = 4;
// A cache that outgrows them takes memory in huge pages: walking a big index would otherwise take
// a page fault for every 4 KB of pages it reads.
constexpr size_t kHugeBlockBytes = size_t(2) << 20;

std::byte* mapHugeBlock() {
    // Twice the size, to cut an aligned block out of it.
    void* p =
        ::mmap(nullptr, 2 * kHugeBlockBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        return nullptr;
    auto start = reinterpret_cast<uintptr_t>(p);
    uintptr_t aligned = (start + kHugeBlockBytes - 1) & ~(kHugeBlockBytes - 1);
    if (aligned > start)
        ::munmap(p, aligned - start);
    if (uintptr_t end = start + 2 * kHugeBlockBytes; end > aligned + kHugeBlockBytes)
        ::munmap(reinterpret_cast<void*>(aligned + kHugeBlockBytes), end - aligned - kHugeBlockBytes);
    // Advice only: without huge pages the block works all the same.
    ::madvise(reinterpret_cast<void*>(aligned), kHugeBlockBytes, MADV_HUGEPAGE);
    return reinterpret_cast<std::byte*>(aligned);
}

}  // namespace

void NtxPageArena::grow() {
    blocks_.reserve(blocks_.size() + 1);
    if (blocks_.size() >= kSmallBlocks) {
        if (std::byte* bytes = mapHugeBlock()) {
            blocks_.push_back({bytes, kHugeBlockBytes / sizeof(NtxPage), true});
            return;
        }
    }
    size_t pages = blocks_.empty() ? kFirstBlockPages : kSmallBlockPages;
    auto* bytes =
        static_cast<std::byte*>(::operator new(pages * sizeof(NtxPage), std::align_val_t(alignof(NtxPage))));
    blocks_.push_back({bytes, pages, false});
}

NtxPageArena::~NtxPageArena() {
    for (const Block& b : blocks_) {
        if (b.huge)
            ::munmap(b.bytes, kHugeBlockBytes);
        else
            ::operator delete(b.bytes, std::align_val_t(alignof(NtxPage)));
    }
}

}  // namespace host::db
