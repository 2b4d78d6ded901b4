#pragma once
// A hint to the processor to bring memory into the cache ahead of a read. It never faults: an
// address that is not mapped is dropped.

#include <cstdint>

namespace host::db {

inline void prefetchForRead(uintptr_t address) {
#if defined(__x86_64__) || defined(__i386__)
    // Volatile: the compiler's own prefetch built-in is dropped as dead code where nothing after it
    // depends on it, which is every place a prefetch is for.
    asm volatile("prefetcht0 %0" : : "m"(*reinterpret_cast<const char*>(address)));
#else
    __builtin_prefetch(reinterpret_cast<const void*>(address));
#endif
}

}  // namespace host::db
