#include "platform/db/index_binding.h"

#include <unistd.h>

#include <random>

namespace host::db {

std::string tableStateFault(const IndexBinding& binding, const TableMark& before, const TableMark& after) {
    // A table without an identity was written anew by another program (or never by a unit): the
    // writer stamp has the start compare it with its indexes.
    if (holdsTableState(binding, before, after))
        return {};
    if (binding.table != after.identity)
        return "the index belongs to another table, or to this one before another program wrote it anew";
    if (int32_t(binding.tag - before.tag) < 0)
        return "the index lacks changes of the table since its change " + std::to_string(binding.tag) +
               " (an older copy put back, or the table written without the index)";
    if (int32_t(binding.tag - after.tag) > 1)
        return "the index holds changes the table lacks (the table is an older copy)";
    return {};
}

uint32_t newUnitMark() {
    // Every unit takes one: drawn from a generator each thread seeds from the system once, and again
    // in a process forked from it, whose marks would otherwise be its parent's.
    thread_local uint64_t state = 0;
    thread_local pid_t seededIn = 0;
    if (pid_t pid = ::getpid(); pid != seededIn) {
        std::random_device seed;
        state = uint64_t(seed()) << 32 | seed();
        seededIn = pid;
    }
    for (;;) {
        uint64_t z = state += 0x9E3779B97F4A7C15u;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
        if (uint32_t mark = uint32_t(z ^ (z >> 31)); mark != 0)
            return mark;
    }
}

}  // namespace host::db
