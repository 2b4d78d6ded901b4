#include "platform/db/process_random.h"

#include <unistd.h>

#include <random>

namespace host::db {

uint64_t processRandom() {
    thread_local uint64_t state = 0;
    thread_local pid_t seededIn = 0;
    if (pid_t pid = ::getpid(); pid != seededIn) {
        std::random_device seed;
        state = uint64_t(seed()) << 32 | seed();
        seededIn = pid;
    }
    // splitmix64: every state gives another number, so the sequence runs through all 2^64 of them.
    uint64_t z = state += 0x9E3779B97F4A7C15u;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
}

}  // namespace host::db
