#include "platform/db/kept_mappings.h"

#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <mutex>

namespace host::db {

namespace {

struct Kept {
    std::pair<uint64_t, uint64_t> file;
    void* at = nullptr;
    size_t length = 0;
    bool writable = false;
    uint64_t age = 0;  // when it was kept: the oldest goes first
};

// Tables a process has open at once, as a rule, more would only hold memory.
constexpr size_t kKept = 8;

std::mutex keptLock;
std::array<Kept, kKept> kept;  // guarded by keptLock; at null: a free place
uint64_t keptAges = 0;         // guarded by keptLock

}  // namespace

void* takeKeptMapping(std::pair<uint64_t, uint64_t> file, size_t length, bool writable) noexcept {
    std::lock_guard hold(keptLock);
    for (Kept& k : kept)
        if (k.at && k.file == file && k.length == length && k.writable == writable)
            return std::exchange(k, Kept{}).at;
    return nullptr;
}

void keepMapping(std::pair<uint64_t, uint64_t> file, void* at, size_t length, bool writable) noexcept {
    Kept undo;
    {
        std::lock_guard hold(keptLock);
        Kept* place = std::min_element(kept.begin(), kept.end(), [](const Kept& a, const Kept& b) {
            return (a.at ? a.age : 0) < (b.at ? b.age : 0);
        });
        undo = std::exchange(*place, Kept{file, at, length, writable, ++keptAges});
    }
    if (undo.at)
        ::munmap(undo.at, undo.length);
}

}  // namespace host::db
