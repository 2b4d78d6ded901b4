#pragma once
// Holds another process's open of one file between the look-up of its name and the open's return,
// so that a test can change names in that moment as a racer could, every time rather than by
// chance: the system's notification of opens asks a listener for leave (fanotify, open permission
// events), and the listener lets the first open of another process wait until the test says go.
// Asked for read permission events (FAN_ACCESS_PERM) instead, it holds the first read, after the
// reader opened and checked the file, so that the test can change the file as another program
// writing it then would. Needs the superuser; started() answers false where the system offers no
// such events.

#include <fcntl.h>
#include <poll.h>
#include <sys/fanotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <thread>

namespace held_open {

class HeldOpen {
public:
    explicit HeldOpen(const std::string& file, uint64_t events = FAN_OPEN_PERM) {
        fanotify_ = ::fanotify_init(FAN_CLASS_CONTENT | FAN_CLOEXEC, O_RDONLY | O_CLOEXEC);
        if (fanotify_ < 0 || ::pipe(held_) != 0 || ::pipe(go_) != 0)
            return;
        if (::fanotify_mark(fanotify_, FAN_MARK_ADD, events, AT_FDCWD, file.c_str()) != 0)
            return;
        started_ = true;
        listener_ = std::thread([this] { listen(); });
    }
    ~HeldOpen() {
        if (listener_.joinable()) {
            letGo();
            char stop = 's';
            ssize_t n = ::write(go_[1], &stop, 1);
            (void)n;
            listener_.join();
        }
        // Closing the listener's descriptor lets every open it did not answer go on.
        for (int fd : {fanotify_, held_[0], held_[1], go_[0], go_[1]})
            if (fd >= 0)
                ::close(fd);
    }
    HeldOpen(const HeldOpen&) = delete;
    HeldOpen& operator=(const HeldOpen&) = delete;

    bool started() const { return started_; }

    // Waits until another process's open of the file is held; false when the listener ended first.
    bool waitForTheOpen() {
        char c = 0;
        return ::read(held_[0], &c, 1) == 1;
    }

    // Lets the held open (and every later one) go on.
    void letGo() {
        if (!letGo_) {
            letGo_ = true;
            char go = 'g';
            ssize_t n = ::write(go_[1], &go, 1);
            (void)n;
        }
    }

private:
    void answer(int fd) {
        struct fanotify_response response {};
        response.fd = fd;
        response.response = FAN_ALLOW;
        ssize_t n = ::write(fanotify_, &response, sizeof response);
        (void)n;
        ::close(fd);
    }

    void listen() {
        bool held = false;
        for (;;) {
            struct pollfd fds[2] = {{fanotify_, POLLIN, 0}, {go_[0], POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0) {
                if (errno == EINTR)
                    continue;
                return;
            }
            // A byte there outside a hold: the test ends.
            if ((fds[1].revents & POLLIN) != 0)
                return;
            if ((fds[0].revents & POLLIN) == 0)
                continue;
            alignas(fanotify_event_metadata) char buffer[4096];
            ssize_t length = ::read(fanotify_, buffer, sizeof buffer);
            auto* event = reinterpret_cast<fanotify_event_metadata*>(buffer);
            for (; FAN_EVENT_OK(event, length); event = FAN_EVENT_NEXT(event, length)) {
                if (!held && event->pid != ::getpid()) {
                    held = true;
                    char c = 'h';
                    ssize_t n = ::write(held_[1], &c, 1);
                    (void)n;
                    char go = 0;
                    n = ::read(go_[0], &go, 1);
                    (void)n;
                }
                answer(event->fd);
            }
        }
    }

    int fanotify_ = -1;
    int held_[2] = {-1, -1};
    int go_[2] = {-1, -1};
    bool started_ = false;
    bool letGo_ = false;
    std::thread listener_;
};

}  // namespace held_open
