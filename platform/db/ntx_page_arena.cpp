#include "platform/db/ntx_page_arena.h"

#include <sys/mman.h>

#include <cstdint>

#include "platform/db/index_memory.h"

namespace host::db {

namespace {

// The first pages of every index come from small blocks. Opening an index reads a few (the root and
// the two outer paths, three levels below the root at a million keys), which the very first block
// holds: it comes with what the open index keeps (index_memory.h), whose pages are mapped together,
// so opening many indexes touches no fresh page of the heap for them. An index read on takes heap
// blocks.
constexpr size_t kFirstBlockPages = 7;
constexpr size_t kSecondBlockPages = 16;
constexpr size_t kSmallBlockPages = 256;
constexpr size_t kSmallBlocks = 5;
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
            blocks_.push_back({bytes, kHugeBlockBytes / sizeof(NtxPage), Kind::Huge});
            return;
        }
    }
    if (blocks_.empty()) {
        auto* bytes = static_cast<std::byte*>(takeIndexMemory(kFirstBlockPages * sizeof(NtxPage)));
        blocks_.push_back({bytes, kFirstBlockPages, Kind::WithIndex});
        return;
    }
    size_t pages = blocks_.size() == 1 ? kSecondBlockPages : kSmallBlockPages;
    auto* bytes =
        static_cast<std::byte*>(::operator new(pages * sizeof(NtxPage), std::align_val_t(alignof(NtxPage))));
    blocks_.push_back({bytes, pages, Kind::Heap});
}

NtxPageArena::~NtxPageArena() {
    for (const Block& b : blocks_) {
        switch (b.kind) {
        case Kind::WithIndex:
            giveIndexMemory(b.bytes, b.pages * sizeof(NtxPage));
            break;
        case Kind::Heap:
            ::operator delete(b.bytes, std::align_val_t(alignof(NtxPage)));
            break;
        case Kind::Huge:
            ::munmap(b.bytes, kHugeBlockBytes);
            break;
        }
    }
}

}  // namespace host::db
