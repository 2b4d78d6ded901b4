#pragma once
// Random numbers for what the engine draws often and must not cost a read of the system's entropy
// each time (a station's session lock at every open, a unit's mark): a generator each thread seeds
// from the system once, and again in a process forked from it, whose numbers would otherwise be its
// parent's. Not for secrets: nobody gains by guessing them, a collision only costs another draw.

#include <cstdint>

namespace host::db {

uint64_t processRandom();

}  // namespace host::db
