#pragma once
// Memory for the objects an open index keeps as long as it is open (its page store, its tree, the
// index and its order, the key expression's parts, the first pages of its cache and where they
// lie), taken from blocks whose pages are mapped with
// the block in one call. On a fresh heap every page an open touches first costs a page fault of its
// own, on a virtual machine about ten times what the block's call costs a page, and a table opened
// with twenty indexes keeps about sixty kilobytes of such objects. Memory given back is kept for the
// next object of its size: a process that opens and closes tables again and again holds at most what
// it had open at once, and a table opened again takes no fresh page at all.

#include <cstddef>

namespace host::db {

// bytes of memory aligned for any object of this size (at least to 64 bytes); throws
// std::bad_alloc when the system has none to give. Safe from any thread.
void* takeIndexMemory(size_t bytes);
// Gives back what takeIndexMemory gave for the same bytes.
void giveIndexMemory(void* memory, size_t bytes) noexcept;
// The bytes taken and not given back, for a check that a closed table gave back all it took.
size_t indexMemoryInUse();

// A class whose objects live as long as an open index derives from this, so that `new` and `delete`
// of it go through takeIndexMemory and giveIndexMemory.
struct KeptWithIndex {
    static void* operator new(size_t bytes) { return takeIndexMemory(bytes); }
    static void operator delete(void* memory, size_t bytes) noexcept { giveIndexMemory(memory, bytes); }
};

// The same for a container an open index keeps (pieces up to the largest; more from the heap).
template <class T>
struct IndexMemoryAllocator {
    using value_type = T;
    IndexMemoryAllocator() = default;
    template <class U>
    IndexMemoryAllocator(const IndexMemoryAllocator<U>&) {}
    T* allocate(size_t n) { return static_cast<T*>(takeIndexMemory(n * sizeof(T))); }
    void deallocate(T* memory, size_t n) noexcept { giveIndexMemory(memory, n * sizeof(T)); }
    friend bool operator==(const IndexMemoryAllocator&, const IndexMemoryAllocator&) { return true; }
};

}  // namespace host::db
