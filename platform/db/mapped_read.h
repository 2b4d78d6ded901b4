#pragma once
// Reading from a shared mapping of a table or index file that another program may shrink meanwhile
// (a backup copied over it): the pages past the new end then fault with SIGBUS. Every read of a
// table's or an index's mapping in the engine goes through copyFromMapping, which turns that fault
// into an answer, and every write through one through storeAtOnce. A mapping whose numbers are
// worked on by atomic operations all over (the live part of a table's record of its files), which no
// guarded copy can wrap, is watched instead (MappingWatch).

#include <cstddef>

namespace host::db {

// Copies n bytes from a mapping to ordinary memory; false when the mapped pages are gone (the file
// shrank), with to partly written. Any thread; other SIGBUS faults take their usual course.
bool copyFromMapping(void* to, const void* from, size_t n) noexcept;
// The same for two places of a mapping under one guard (a header's fields that lie apart, read on
// every operation): false when either is gone.
bool copyFromMapping(void* to, const void* from, size_t n, void* to2, const void* from2, size_t n2) noexcept;

// Whether storeAtOnce can store: the processor has a single instruction for 16 bytes.
#if defined(__SSE2__)
inline constexpr bool kStoresAtOnce = true;
#else
inline constexpr bool kStoresAtOnce = false;
#endif

// Stores 16 bytes into a writable shared mapping with one instruction: a process killed at any
// instant has stored all of them or none (a copy of several stores may stop between two). False,
// storing nothing, when the mapped page is gone (the file shrank) or kStoresAtOnce is false.
bool storeAtOnce(void* to, const void* from) noexcept;

// Watches a shared mapping of a file another program may cut short: a page of it that faults puts
// zero pages in place of the whole mapping, which the faulting access and every later one go on
// with, and latches that the mapping was lost. A station then judges by lost(), never by the zeros.
// Any thread; at most a few hundred at once in a process (watching() is false past them).
class MappingWatch {
public:
    MappingWatch() = default;
    MappingWatch(void* at, size_t n) noexcept;
    MappingWatch(MappingWatch&& other) noexcept;
    MappingWatch& operator=(MappingWatch&& other) noexcept;
    MappingWatch(const MappingWatch&) = delete;
    MappingWatch& operator=(const MappingWatch&) = delete;
    // Ends the watch; the caller unmaps after it.
    ~MappingWatch();

    bool watching() const { return slot_ >= 0; }
    bool lost() const noexcept;

private:
    void end() noexcept;

    int slot_ = -1;
};

}  // namespace host::db
