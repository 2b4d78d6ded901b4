#pragma once
// Another user in a folder both may write, racing a program's files: one who opens every file the
// moment it is made, and one who lays a second name of a file at a name and takes it away again,
// over and over. Each runs in a child process of its own, started by the test and ended by it.

#include <fcntl.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <string>
#include <utility>

namespace file_racers {

// Opens every file made in a folder the moment the system tells it was made, to read and to
// write, as the user become() makes the child; until a file named kStop is made there.
class OpenerOfNewFiles {
public:
    static constexpr const char* kStop = "RACER-STOP";

    OpenerOfNewFiles(const std::string& folder, const std::function<bool()>& become) {
        int ready[2];
        if (::pipe(ready) != 0 || ::pipe(said_) != 0)
            return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            ::close(said_[0]);
            ::_exit(watch(folder, become, ready[1], said_[1]));
        }
        ::close(ready[1]);
        ::close(said_[1]);
        char c = 0;
        started_ = ::read(ready[0], &c, 1) == 1;
        ::close(ready[0]);
    }
    ~OpenerOfNewFiles() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        ::close(said_[0]);
    }
    OpenerOfNewFiles(const OpenerOfNewFiles&) = delete;
    OpenerOfNewFiles& operator=(const OpenerOfNewFiles&) = delete;

    // Whether it watches the folder (as the user it was to be).
    bool started() const { return started_; }

    // Stops it (by a file made in folder) and answers what it opened: a line "read NAME" or
    // "write NAME" for each open that succeeded, "" for none.
    std::string stop(const std::string& folder) {
        int stopFile = ::open((folder + "/" + kStop).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
        if (stopFile >= 0)
            ::close(stopFile);
        std::string opened;
        char buffer[4096];
        for (ssize_t n; (n = ::read(said_[0], buffer, sizeof buffer)) != 0;) {
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                break;
            opened.append(buffer, size_t(n));
        }
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
        ::unlink((folder + "/" + kStop).c_str());
        return opened;
    }

private:
    static int watch(const std::string& folder, const std::function<bool()>& become, int ready, int said) {
        if (!become())
            return 100;
        int events = ::inotify_init1(IN_CLOEXEC);
        if (events < 0 || ::inotify_add_watch(events, folder.c_str(), IN_CREATE) < 0)
            return 101;
        char c = 'r';
        if (::write(ready, &c, 1) != 1)
            return 102;
        ::close(ready);
        alignas(inotify_event) char buffer[16384];
        for (;;) {
            ssize_t n = ::read(events, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return 103;
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                at += ssize_t(sizeof(inotify_event) + event->len);
                std::string name = event->len ? event->name : "";
                if (name == kStop)
                    return 0;
                std::string path = folder + "/" + name;
                for (auto [flags, what] : {std::pair{O_RDWR, "write"}, std::pair{O_RDONLY, "read"}}) {
                    // A descriptor got here would stay usable whatever the file's bits became.
                    if (int fd = ::open(path.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC); fd >= 0) {
                        ::close(fd);
                        std::string line = std::string(what) + " " + name + "\n";
                        if (::write(said, line.data(), line.size()) < 0)
                            return 104;
                        break;
                    }
                }
            }
        }
    }

    pid_t pid_ = -1;
    int said_[2] = {-1, -1};
    bool started_ = false;
};

// Lays a second name of target at name and removes it again, over and over, as the user become()
// makes the child, until the test ends it.
class SecondNameFlipper {
public:
    SecondNameFlipper(const std::string& target, const std::string& name, const std::function<bool()>& become) {
        int ready[2];
        if (::pipe(ready) != 0)
            return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            if (!become())
                ::_exit(100);
            char c = 'r';
            if (::write(ready[1], &c, 1) != 1)
                ::_exit(101);
            for (;;) {
                ::link(target.c_str(), name.c_str());
                ::unlink(name.c_str());
            }
        }
        ::close(ready[1]);
        char c = 0;
        started_ = ::read(ready[0], &c, 1) == 1;
        ::close(ready[0]);
    }
    ~SecondNameFlipper() { stop(); }
    SecondNameFlipper(const SecondNameFlipper&) = delete;
    SecondNameFlipper& operator=(const SecondNameFlipper&) = delete;

    bool started() const { return started_; }
    void stop() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    bool started_ = false;
};

}  // namespace file_racers
