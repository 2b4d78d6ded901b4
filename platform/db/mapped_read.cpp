#include "platform/db/mapped_read.h"

#include <pthread.h>
#include <setjmp.h>
#include <signal.h>
#include <ucontext.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <atomic>
#include <cstring>

namespace host::db {

namespace {

// The guarded copy or store in progress on this thread; null outside one.
thread_local sigjmp_buf* activeCopy = nullptr;
struct sigaction previousAction;

void onBusError(int signal, siginfo_t* info, void* context) {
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

bool installHandler() {
    struct sigaction action {};
    action.sa_sigaction = onBusError;
    // SA_NODEFER: the jump out of the handler leaves SIGBUS unblocked for the next fault.
    action.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGBUS, &action, &previousAction);
    return true;
}

}  // namespace

bool copyFromMapping(void* to, const void* from, size_t n) noexcept {
    return copyFromMapping(to, from, n, nullptr, nullptr, 0);
}

bool copyFromMapping(void* to, const void* from, size_t n, void* to2, const void* from2, size_t n2) noexcept {
    static const bool installed = installHandler();
    (void)installed;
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
    static const bool installed = installHandler();
    (void)installed;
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

}  // namespace host::db
