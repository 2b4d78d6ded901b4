#include "platform/db/kept_descriptors.h"

#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <mutex>

namespace host::db {

namespace {

struct Kept {
    int fd = -1;  // -1: a free place
    std::string path;
    bool readOnly = false;
    std::pair<uint64_t, uint64_t> file;
    uint64_t age = 0;  // when it was kept: the oldest goes first
};

// A table's indexes, a few tables' worth; each is a descriptor of the process's.
constexpr size_t kKept = 64;

std::mutex keptLock;
std::array<Kept, kKept> kept;  // guarded by keptLock
uint64_t keptAges = 0;         // guarded by keptLock

// A forked child shares each kept description with its parent: its locks taken through one would be
// the parent's. The child closes its copies; the lock is held across the fork, so that no other
// thread's keeping is caught half done.
void beforeFork() noexcept {
    keptLock.lock();
}

void inParent() noexcept {
    keptLock.unlock();
}

void inChild() noexcept {
    for (Kept& k : kept)
        if (k.fd >= 0)
            ::close(std::exchange(k.fd, -1));
    keptLock.unlock();
}

// Once a process, before the first description is kept (a guarded static: no call once it is made).
void forgetInChildren() {
    [[maybe_unused]] static const bool registered = ::pthread_atfork(beforeFork, inParent, inChild) == 0;
}

}  // namespace

int takeKeptDescription(const std::string& path, bool readOnly,
                        std::pair<uint64_t, uint64_t>& file) noexcept {
    std::lock_guard hold(keptLock);
    for (Kept& k : kept)
        if (k.fd >= 0 && k.readOnly == readOnly && k.path == path) {
            file = k.file;
            return std::exchange(k.fd, -1);
        }
    return -1;
}

void keepDescription(int fd, const std::string& path, bool readOnly,
                     std::pair<uint64_t, uint64_t> file) noexcept {
    std::string name;
    try {
        forgetInChildren();
        name = path;
    } catch (...) {
        // No memory for the name: closed as any other close.
        ::close(fd);
        return;
    }
    int undo = -1;
    {
        std::lock_guard hold(keptLock);
        Kept* place = std::min_element(kept.begin(), kept.end(), [](const Kept& a, const Kept& b) {
            return (a.fd >= 0 ? a.age : 0) < (b.fd >= 0 ? b.age : 0);
        });
        undo = place->fd;
        *place = Kept{fd, std::move(name), readOnly, file, ++keptAges};
    }
    if (undo >= 0)
        ::close(undo);
}

}  // namespace host::db
