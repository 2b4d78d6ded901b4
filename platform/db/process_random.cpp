#include "platform/db/process_random.h"

#include <pthread.h>
#include <sys/random.h>

#include <atomic>
#include <random>

namespace host::db {

namespace {

// Moved in every child a fork makes (its handler runs there before anything else): a thread's
// generator seeded before belongs to the parent then. Asked instead of the process's id, which
// costs a system call at every draw (a unit's mark, one a commit).
std::atomic<uint64_t> forks{1};

// Eight bytes of the kernel's entropy in one call; the library's random device only where the kernel
// refuses it (a filter), as that device costs a probe of its sources at every construction.
uint64_t freshSeed() {
    uint64_t seed = 0;
    if (::getrandom(&seed, sizeof seed, 0) == ssize_t(sizeof seed))
        return seed;
    std::random_device device;
    return uint64_t(device()) << 32 | device();
}

uint64_t forksSoFar() {
    static const bool watched = [] {
        ::pthread_atfork(nullptr, nullptr, [] { forks.fetch_add(1, std::memory_order_relaxed); });
        return true;
    }();
    (void)watched;
    return forks.load(std::memory_order_relaxed);
}

}  // namespace

uint64_t processRandom() {
    thread_local uint64_t state = 0;
    thread_local uint64_t seededAt = 0;
    if (uint64_t now = forksSoFar(); now != seededAt) {
        state = freshSeed();
        seededAt = now;
    }
    // splitmix64: every state gives another number, so the sequence runs through all 2^64 of them.
    uint64_t z = state += 0x9E3779B97F4A7C15u;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
}

}  // namespace host::db
