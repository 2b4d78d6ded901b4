#pragma once
// Reading from a shared mapping of a table or index file that another program may shrink meanwhile
// (a backup copied over it): the pages past the new end then fault with SIGBUS. Every read of a
// mapping in the engine goes through copyFromMapping, which turns that fault into an answer, and
// every write through one through storeAtOnce.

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

}  // namespace host::db
