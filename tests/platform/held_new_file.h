#pragma once
// Holds the open of a new file in a folder, while the file's name exists and before its maker has
// the file, so that a test can take the file away from its name and lay another thing there as a
// racer could, every time rather than by chance: the system's notification of opens asks a
// listener for leave (fanotify, open permission events on a folder's entries).

#include <fcntl.h>
#include <poll.h>
#include <sys/fanotify.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

namespace held_open {

// Holds the first open in folder of a file whose name starts with prefix while swap runs on that
// name; every other open goes on at once. Needs the superuser; started() answers false where the system
// offers no such events.
class HeldNewFile {
public:
    HeldNewFile(const std::string& folder, std::string prefix, std::function<void(const std::string&)> swap)
        : prefix_(std::move(prefix)), swap_(std::move(swap)) {
        fanotify_ = ::fanotify_init(FAN_CLASS_CONTENT | FAN_CLOEXEC, O_RDONLY | O_CLOEXEC);
        if (fanotify_ < 0 || ::pipe(stop_) != 0)
            return;
        if (::fanotify_mark(fanotify_, FAN_MARK_ADD, FAN_OPEN_PERM | FAN_EVENT_ON_CHILD, AT_FDCWD,
                            folder.c_str()) != 0)
            return;
        started_ = true;
        listener_ = std::thread([this] { listen(); });
    }
    ~HeldNewFile() {
        if (listener_.joinable()) {
            char stop = 's';
            ssize_t n = ::write(stop_[1], &stop, 1);
            (void)n;
            listener_.join();
        }
        for (int fd : {fanotify_, stop_[0], stop_[1]})
            if (fd >= 0)
                ::close(fd);
    }
    HeldNewFile(const HeldNewFile&) = delete;
    HeldNewFile& operator=(const HeldNewFile&) = delete;

    bool started() const { return started_; }
    // The name of the file whose open was held, "" while none was.
    std::string held() const { return held_; }

private:
    void listen() {
        for (;;) {
            struct pollfd fds[2] = {{fanotify_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0) {
                if (errno == EINTR)
                    continue;
                return;
            }
            if ((fds[1].revents & POLLIN) != 0)
                return;
            alignas(fanotify_event_metadata) char buffer[4096];
            ssize_t length = ::read(fanotify_, buffer, sizeof buffer);
            auto* event = reinterpret_cast<fanotify_event_metadata*>(buffer);
            for (; FAN_EVENT_OK(event, length); event = FAN_EVENT_NEXT(event, length)) {
                char path[4096];
                ssize_t n =
                    ::readlink(("/proc/self/fd/" + std::to_string(event->fd)).c_str(), path, sizeof path - 1);
                std::string name =
                    n > 0 ? std::filesystem::path(std::string(path, size_t(n))).filename().string() : "";
                if (held_.empty() && name.starts_with(prefix_)) {
                    held_ = name;
                    swap_(name);
                }
                struct fanotify_response response {};
                response.fd = event->fd;
                response.response = FAN_ALLOW;
                n = ::write(fanotify_, &response, sizeof response);
                (void)n;
                ::close(event->fd);
            }
        }
    }

    std::string prefix_;
    std::function<void(const std::string& name)> swap_;
    std::string held_;
    int fanotify_ = -1;
    int stop_[2] = {-1, -1};
    bool started_ = false;
    std::thread listener_;
};

}  // namespace held_open
