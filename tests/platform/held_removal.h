#pragma once
// A removal of a name that holds its folder, every time rather than by chance: every change of a
// name holds its folder until it is done, and a look-up of a name the folder has never had waits
// for it. One child writes into the file from memory the system must first ask the child for
// (userfaultfd, never answered), and so holds the file's own lock; another removes the file's name,
// takes the folder and then waits for that lock. Both are ended by the test. Needs the superuser.

#include <fcntl.h>
#include <linux/userfaultfd.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <thread>

namespace held_removal {

// The kernel's stack of the process: where it waits.
inline std::string kernelStackOf(pid_t pid) {
    std::ifstream stack("/proc/" + std::to_string(pid) + "/stack");
    return std::string(std::istreambuf_iterator<char>(stack), std::istreambuf_iterator<char>());
}

// Waits until the child waits in the kernel in each of the functions named (true) or has ended
// (false; it is reaped, and pid becomes -1). Bounded far beyond what either takes, a minute.
inline bool waitsIn(pid_t& pid, std::initializer_list<const char*> functions) {
    auto bound = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (std::chrono::steady_clock::now() < bound) {
        std::string stack = kernelStackOf(pid);
        bool in = true;
        for (const char* function : functions)
            in = in && stack.find(std::string(" ") + function + "+") != std::string::npos;
        if (in)
            return true;
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            pid = -1;
            return false;
        }
        std::this_thread::yield();
    }
    return false;
}

class HeldRemoval {
public:
    // Removes file (the name of a regular file), holding its folder until end().
    explicit HeldRemoval(const std::string& file) {
        writer_ = ::fork();
        if (writer_ == 0)
            ::_exit(writeForever(file));
        if (writer_ < 0 || !waitsIn(writer_, {"handle_userfault"}))
            return;
        remover_ = ::fork();
        if (remover_ == 0)
            ::_exit(::unlink(file.c_str()) == 0 ? 0 : 1);
        started_ = remover_ > 0 && waitsIn(remover_, {"vfs_unlink"});
    }
    ~HeldRemoval() { end(); }
    HeldRemoval(const HeldRemoval&) = delete;
    HeldRemoval& operator=(const HeldRemoval&) = delete;

    // Whether the removal holds the folder now (false where the system offers no such memory).
    bool started() const { return started_; }

    // Lets the removal end; answers whether it removed the name.
    bool end() {
        if (writer_ > 0) {
            ::kill(writer_, SIGKILL);
            ::waitpid(writer_, nullptr, 0);
            writer_ = -1;
        }
        int status = -1;
        if (remover_ > 0) {
            ::waitpid(remover_, &status, 0);
            remover_ = -1;
        }
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

private:
    static int writeForever(const std::string& file) {
        int faults = int(::syscall(SYS_userfaultfd, O_CLOEXEC));
        uffdio_api api{};
        api.api = UFFD_API;
        if (faults < 0 || ::ioctl(faults, UFFDIO_API, &api) != 0)
            return 100;
        const size_t page = size_t(::sysconf(_SC_PAGESIZE));
        void* memory = ::mmap(nullptr, page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        uffdio_register asked{};
        asked.range.start = reinterpret_cast<uintptr_t>(memory);
        asked.range.len = page;
        asked.mode = UFFDIO_REGISTER_MODE_MISSING;
        if (memory == MAP_FAILED || ::ioctl(faults, UFFDIO_REGISTER, &asked) != 0)
            return 101;
        int fd = ::open(file.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0)
            return 102;
        // Waits, with the file's lock held, for a page nobody gives.
        return ::write(fd, memory, page) < 0 ? 103 : 104;
    }

    pid_t writer_ = -1;
    pid_t remover_ = -1;
    bool started_ = false;
};

}  // namespace held_removal
