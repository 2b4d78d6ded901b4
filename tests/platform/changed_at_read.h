#pragma once
// Changes a file at the first read of it, after whoever reads it has opened and checked it, every
// time rather than by chance: the system's notification of reads asks a listener for leave
// (fanotify, access permission events), and the listener makes the change before it lets that read
// go on, as another program writing the file at that moment would. Later reads are not held. Needs
// the superuser; started() answers false where the system offers no such events.

#include <fcntl.h>
#include <poll.h>
#include <sys/fanotify.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <functional>
#include <string>
#include <thread>

namespace changed_at_read {

class ChangedAtRead {
public:
    ChangedAtRead(const std::string& file, std::function<void()> change) : change_(std::move(change)) {
        fanotify_ = ::fanotify_init(FAN_CLASS_CONTENT | FAN_CLOEXEC, O_RDONLY | O_CLOEXEC);
        if (fanotify_ < 0 || ::pipe(stop_) != 0)
            return;
        if (::fanotify_mark(fanotify_, FAN_MARK_ADD, FAN_ACCESS_PERM, AT_FDCWD, file.c_str()) != 0)
            return;
        started_ = true;
        listener_ = std::thread([this] { listen(); });
    }
    ~ChangedAtRead() {
        if (listener_.joinable()) {
            char stop = 's';
            ssize_t n = ::write(stop_[1], &stop, 1);
            (void)n;
            listener_.join();
        }
        // Closing the listener's descriptor lets every read it did not answer go on.
        for (int fd : {fanotify_, stop_[0], stop_[1]})
            if (fd >= 0)
                ::close(fd);
    }
    ChangedAtRead(const ChangedAtRead&) = delete;
    ChangedAtRead& operator=(const ChangedAtRead&) = delete;

    bool started() const { return started_; }
    // Whether the change was made: a read of the file came. Read once the reader is done.
    bool changed() const { return changed_; }

private:
    void listen() {
        bool unmarked = false;
        for (;;) {
            struct pollfd fds[2] = {{fanotify_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0) {
                if (errno == EINTR)
                    continue;
                return;
            }
            if ((fds[1].revents & POLLIN) != 0)
                return;
            if ((fds[0].revents & POLLIN) == 0)
                continue;
            alignas(fanotify_event_metadata) char buffer[4096];
            ssize_t length = ::read(fanotify_, buffer, sizeof buffer);
            auto* event = reinterpret_cast<fanotify_event_metadata*>(buffer);
            for (; FAN_EVENT_OK(event, length); event = FAN_EVENT_NEXT(event, length)) {
                if (!changed_) {
                    change_();
                    changed_ = true;
                }
                struct fanotify_response response {};
                response.fd = event->fd;
                response.response = FAN_ALLOW;
                ssize_t n = ::write(fanotify_, &response, sizeof response);
                (void)n;
                ::close(event->fd);
            }
            // Only the first read is held: the ones after it go on as they would, but for those
            // asked about before the mark went, which are answered here.
            if (changed_ && !unmarked) {
                ::fanotify_mark(fanotify_, FAN_MARK_FLUSH, 0, AT_FDCWD, nullptr);
                unmarked = true;
            }
        }
    }

    std::function<void()> change_;
    int fanotify_ = -1;
    int stop_[2] = {-1, -1};
    bool started_ = false;
    std::atomic<bool> changed_ = false;
    std::thread listener_;
};

}  // namespace changed_at_read
