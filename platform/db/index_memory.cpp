#include "platform/db/index_memory.h"

#include <sys/mman.h>

#include <cstdint>
#include <mutex>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define INDEX_MEMORY_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define INDEX_MEMORY_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define INDEX_MEMORY_POISON(p, n) ((void)(p), (void)(n))
#define INDEX_MEMORY_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace host::db {

namespace {

// Sizes are rounded up to this, which is also every piece's alignment (a cache line).
constexpr size_t kGrain = 64;
// The largest piece: the first pages of an index's cache (ntx_page_arena.cpp). Larger ones come
// from the heap.
constexpr size_t kLargest = 8192;
// A block holds what about a dozen indexes keep: a table with few indexes maps little it does not
// use, one with many maps few blocks.
constexpr size_t kBlockBytes = 32 * 1024;

struct FreePiece {
    FreePiece* next;
};

class IndexMemory {
public:
    void* take(size_t bytes) {
        size_t size = rounded(bytes);
        std::lock_guard lock(mutex_);
        void* piece = free_[size / kGrain];
        if (piece) {
            INDEX_MEMORY_UNPOISON(piece, size);
            free_[size / kGrain] = static_cast<FreePiece*>(piece)->next;
        } else {
            if (left_ < size)
                mapBlock();
            piece = next_;
            next_ += size;
            left_ -= size;
            INDEX_MEMORY_UNPOISON(piece, size);
        }
        inUse_ += size;
        return piece;
    }

    void give(void* memory, size_t bytes) noexcept {
        size_t size = rounded(bytes);
        std::lock_guard lock(mutex_);
        keep(memory, size);
        inUse_ -= size;
    }

    size_t inUse() {
        std::lock_guard lock(mutex_);
        return inUse_;
    }

private:
    static size_t rounded(size_t bytes) { return (bytes + kGrain - 1) / kGrain * kGrain; }

    void keep(void* memory, size_t size) {
        // The rest of a block is kept poisoned until it is handed out.
        INDEX_MEMORY_UNPOISON(memory, sizeof(FreePiece));
        auto* piece = static_cast<FreePiece*>(memory);
        piece->next = free_[size / kGrain];
        free_[size / kGrain] = piece;
        INDEX_MEMORY_POISON(memory, size);
    }

    void mapBlock() {
        void* block = ::mmap(nullptr, kBlockBytes, PROT_READ | PROT_WRITE,
                             MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
        if (block == MAP_FAILED)
            throw std::bad_alloc();
        // What is left of the block before serves a smaller object later.
        if (left_ >= kGrain)
            keep(next_, left_);
        INDEX_MEMORY_POISON(block, kBlockBytes);
        next_ = static_cast<std::byte*>(block);
        left_ = kBlockBytes;
    }

    std::mutex mutex_;
    FreePiece* free_[kLargest / kGrain + 1] = {};  // by size in grains
    std::byte* next_ = nullptr;                    // the unused rest of the last block
    size_t left_ = 0;
    size_t inUse_ = 0;
};

// Never destroyed: an index closed by a destructor that runs at the process's exit gives back its
// memory after every static object may be gone.
IndexMemory& memory() {
    static IndexMemory* memory = new IndexMemory;
    return *memory;
}

}  // namespace

void* takeIndexMemory(size_t bytes) {
    if (bytes > kLargest)
        return ::operator new(bytes, std::align_val_t(kGrain));
    return memory().take(bytes);
}

void giveIndexMemory(void* memory, size_t bytes) noexcept {
    if (!memory)
        return;
    if (bytes > kLargest)
        ::operator delete(memory, bytes, std::align_val_t(kGrain));
    else
        db::memory().give(memory, bytes);
}

size_t indexMemoryInUse() {
    return memory().inUse();
}

}  // namespace host::db
