#pragma once
// Memory for the objects an open index keeps as long as it is open (its page store, its tree, the
// index and its order, the key expression's parts), taken from blocks whose pages are mapped with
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

}  // namespace host::db
