#include "platform/sys/end_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <thread>

namespace host {
namespace {

// Written by the handler, read by the watcher thread; made once and kept for the process's life.
int signalPipe[2] = {-1, -1};

// Both outlive the static objects' end: a signal may come while the process returns from main.
std::mutex& callbackMutex() {
    static auto* mutex = new std::mutex;
    return *mutex;
}

std::function<void(int)>& callback() {
    static auto* onSignal = new std::function<void(int)>;
    return *onSignal;
}

void onEndSignal(int signal) {
    int kept = errno;
    auto number = static_cast<unsigned char>(signal);
    // A full pipe means earlier signals still wait to be read: this one adds nothing to them.
    [[maybe_unused]] ssize_t written = ::write(signalPipe[1], &number, 1);
    errno = kept;
}

void watch() {
    for (;;) {
        unsigned char number = 0;
        ssize_t n = ::read(signalPipe[0], &number, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n != 1)
            return;
        std::function<void(int)> onSignal;
        {
            std::lock_guard lock(callbackMutex());
            onSignal = callback();
        }
        if (onSignal)
            onSignal(number);
    }
}

void startWatching() {
    if (::pipe2(signalPipe, O_CLOEXEC) != 0)
        return;
    // The handler must never block, whatever piles up.
    ::fcntl(signalPipe[1], F_SETFL, O_NONBLOCK);
    std::thread(watch).detach();
    struct sigaction action {};
    action.sa_handler = onEndSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGTERM, SIGHUP})
        ::sigaction(signal, &action, nullptr);
}

}  // namespace

void watchEndSignals(std::function<void(int signal)> onSignal) {
    {
        std::lock_guard lock(callbackMutex());
        callback() = std::move(onSignal);
    }
    static std::once_flag started;
    std::call_once(started, startWatching);
}

}  // namespace host
