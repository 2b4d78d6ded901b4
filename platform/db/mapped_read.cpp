#include "platform/db/mapped_read.h"

#include <pthread.h>
#include <setjmp.h>
#include <signal.h>
#include <sys/mman.h>
#include <ucontext.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <atomic>
#include <cstdint>
#include <cstring>
#include <utility>

namespace host::db {

namespace {

// The guarded copy or store in progress on this thread; null outside one.
thread_local sigjmp_buf* activeCopy = nullptr;
struct sigaction previousAction;

// The watched mappings: whether the slot is taken, where its mapping begins (0: none yet, or no
// more), how long it is, and whether it was lost. The begin is set once the rest is, before the
// mapping is used, and cleared before it is unmapped: the handler never takes a range that is no
// watched mapping's.
constexpr int kWatchSlots = 512;
struct Watched {
    std::atomic<bool> taken{false};
    std::atomic<uintptr_t> begin{0};
    std::atomic<size_t> size{0};
    std::atomic<bool> lost{false};
};
Watched watched[kWatchSlots];

// Puts zero pages over the watched mapping the fault lies in; false where it lies in none.
bool replaceLostMapping(uintptr_t at) {
    for (Watched& w : watched) {
        uintptr_t begin = w.begin.load();
        size_t size = w.size.load();
        if (begin == 0 || at < begin || at - begin >= size)
            continue;
        // A system call, no lock of this process taken: what the faulting access reads or writes from
        // now on is this process's zeros, and nothing of it reaches the file.
        if (::mmap(reinterpret_cast<void*>(begin), size, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) == MAP_FAILED)
            return false;
        w.lost.store(true);
        return true;
    }
    return false;
}

void onBusError(int signal, siginfo_t* info, void* context) {
    if (replaceLostMapping(reinterpret_cast<uintptr_t>(info->si_addr)))
        return;
    if (sigjmp_buf* jump = activeCopy) {
        activeCopy = nullptr;
        // The jump does not restore the signal mask (saving it would cost a system call on every
        // copy), so the mask the handler runs under would stay. SA_NODEFER keeps SIGBUS out of it,
        // but a runtime that wraps signal handlers (the thread sanitizer does) blocks every signal
        // there: a later fault would kill the process, and a lease break or a lock wait's timer
        // would never come again. The mask of the code the fault interrupted is put back here,
        // where only a fault pays for it.
        pthread_sigmask(SIG_SETMASK, &static_cast<const ucontext_t*>(context)->uc_sigmask, nullptr);
        siglongjmp(*jump, 1);
    }
    // A fault outside a guarded copy is a real fault: whoever handled it before, or the default.
    if ((previousAction.sa_flags & SA_SIGINFO) && previousAction.sa_sigaction) {
        previousAction.sa_sigaction(signal, info, context);
        return;
    }
    if (!(previousAction.sa_flags & SA_SIGINFO) && previousAction.sa_handler != SIG_DFL &&
        previousAction.sa_handler != SIG_IGN) {
        previousAction.sa_handler(signal);
        return;
    }
    ::signal(SIGBUS, SIG_DFL);
    ::raise(SIGBUS);
}

// Once a process: installed a second time, the handler would take itself for the one before it, and
// a fault outside every guarded copy would call it over and over instead of ending the process.
void installHandler() {
    static const bool installed = [] {
        struct sigaction action {};
        action.sa_sigaction = onBusError;
        // SA_NODEFER: the jump out of the handler leaves SIGBUS unblocked for the next fault.
        action.sa_flags = SA_SIGINFO | SA_NODEFER;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGBUS, &action, &previousAction);
        return true;
    }();
    (void)installed;
}

}  // namespace

bool copyFromMapping(void* to, const void* from, size_t n) noexcept {
    return copyFromMapping(to, from, n, nullptr, nullptr, 0);
}

bool copyFromMapping(void* to, const void* from, size_t n, void* to2, const void* from2, size_t n2) noexcept {
    installHandler();
    sigjmp_buf jump;
    if (sigsetjmp(jump, 0) != 0)
        return false;
    activeCopy = &jump;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    std::memcpy(to, from, n);
    if (n2 > 0)
        std::memcpy(to2, from2, n2);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    activeCopy = nullptr;
    return true;
}

bool storeAtOnce(void* to, const void* from) noexcept {
#if defined(__SSE2__)
    installHandler();
    __m128i bytes = _mm_loadu_si128(static_cast<const __m128i*>(from));
    sigjmp_buf jump;
    if (sigsetjmp(jump, 0) != 0)
        return false;
    activeCopy = &jump;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    _mm_storeu_si128(static_cast<__m128i*>(to), bytes);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    activeCopy = nullptr;
    return true;
#else
    (void)to;
    (void)from;
    return false;
#endif
}

MappingWatch::MappingWatch(void* at, size_t n) noexcept {
    installHandler();
    for (int i = 0; i < kWatchSlots; ++i) {
        bool free = false;
        if (!watched[i].taken.compare_exchange_strong(free, true))
            continue;
        watched[i].size.store(n);
        watched[i].lost.store(false);
        watched[i].begin.store(reinterpret_cast<uintptr_t>(at));
        slot_ = i;
        return;
    }
}

void MappingWatch::end() noexcept {
    if (slot_ < 0)
        return;
    watched[slot_].begin.store(0);
    watched[slot_].taken.store(false);
    slot_ = -1;
}

MappingWatch::MappingWatch(MappingWatch&& other) noexcept : slot_(std::exchange(other.slot_, -1)) {}

MappingWatch& MappingWatch::operator=(MappingWatch&& other) noexcept {
    if (this != &other) {
        end();
        slot_ = std::exchange(other.slot_, -1);
    }
    return *this;
}

MappingWatch::~MappingWatch() {
    end();
}

bool MappingWatch::lost() const noexcept {
    return slot_ >= 0 && watched[slot_].lost.load();
}

}  // namespace host::db
