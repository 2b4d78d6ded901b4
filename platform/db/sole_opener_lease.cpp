#include "platform/db/sole_opener_lease.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include "platform/db/dbf_format.h"
#include "platform/db/file_access.h"
#include "platform/db/file_facts.h"

namespace host::db {

namespace {

constexpr int kSlots = 256;
// The leases held in this process and their descriptions' numbers, by which the handler finds
// them. A table or index beyond the slots goes without a lease.
std::atomic<SoleOpenerLease*> leases[kSlots];
std::atomic<int> fds[kSlots] = {};
// Handlers running now: a lease is not destroyed under one.
std::atomic<int> handlersRunning{0};
std::atomic<int64_t> pauseAfterGivingUp{0};  // nanoseconds (host::test)

void onLeaseBreak(int, siginfo_t* info, void*) {
    int saved = errno;
    ++handlersRunning;
    SoleOpenerLease::breakFor(info->si_fd);
    --handlersRunning;
    errno = saved;
}

int leaseBreakSignal() {
    static const int signal = [] {
        int s = SIGRTMIN + 5;
        struct sigaction action {};
        action.sa_sigaction = onLeaseBreak;
        // Restarted: an open of this process held back by its own lease goes on once it is given up.
        action.sa_flags = SA_SIGINFO | SA_RESTART;
        sigemptyset(&action.sa_mask);
        ::sigaction(s, &action, nullptr);
        ::pthread_atfork(nullptr, nullptr, SoleOpenerLease::forgetInChild);
        return s;
    }();
    return signal;
}

struct flock recordLockRange(uint32_t recno) {
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = off_t(dbf::recordLock(recno));
    fl.l_len = 1;
    return fl;
}

bool lockInKernel(int fd, uint32_t recno) {
    struct flock fl = recordLockRange(recno);
    return ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

// Whether another description holds the record's lock, so that this one could not take it.
bool heldByOther(int fd, uint32_t recno) {
    struct flock fl = recordLockRange(recno);
    return ::fcntl(fd, F_OFD_GETLK, &fl) != 0 || fl.l_type != F_UNLCK;
}

}  // namespace

std::string quotedName(const std::string& name) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string quoted = "\"";
    for (char c : name) {
        auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\')
            quoted += std::string("\\") + c;
        else if (c == '\n')
            quoted += "\\n";
        else if (c == '\t')
            quoted += "\\t";
        else if (byte < 0x20 || byte >= 0x7F)
            quoted += std::string("\\x") + kDigits[byte >> 4] + kDigits[byte & 15];
        else
            quoted += c;
    }
    return quoted + "\"";
}

SoleOpenerLease::~SoleOpenerLease() {
    if (fd_ < 0)
        return;
    enter();
    // The table's record of its files, which looks at the change time at the lease's end, is gone
    // before its lease (the table's members).
    if (held_.exchange(false))
        ::fcntl(fd_, F_SETLEASE, F_UNLCK);
    leave();
    for (int i = 0; i < kSlots; ++i)
        if (leases[i].load() == this) {
            fds[i].store(-1);
            leases[i].store(nullptr);
        }
    while (handlersRunning.load() != 0)
        std::this_thread::yield();
}

void SoleOpenerLease::take(int fd, bool local) {
    // On a network file system another machine's open reaches the lease late or never (a server gives
    // up waiting for a client that sleeps), and would then miss the locks held here.
    if (!local && !onLocalFileSystem(fd))
        return;
    int signal = leaseBreakSignal();
    int slot = 0;
    for (SoleOpenerLease* none = nullptr; slot < kSlots; ++slot, none = nullptr)
        if (leases[slot].compare_exchange_strong(none, this))
            break;
    if (slot == kSlots)
        return;
    fd_ = fd;
    fds[slot].store(fd);
    struct f_owner_ex owner {
        F_OWNER_PID, ::getpid()
    };
    // Held before the kernel can signal a break: the handler must find it held.
    held_.store(true);
    if (::fcntl(fd, F_SETSIG, signal) != 0 || ::fcntl(fd, F_SETOWN_EX, &owner) != 0 ||
        ::fcntl(fd, F_SETLEASE, F_WRLCK) != 0) {
        // Another description is open (or the file system has no leases): the kernel's locks.
        held_.store(false);
        fds[slot].store(-1);
        leases[slot].store(nullptr);
        fd_ = -1;
    }
}

void SoleOpenerLease::takeFollowing(int fd, SoleOpenerLease& leader) {
    // Found by the leader's break from the moment the slot is taken; a break meanwhile waits for
    // leave(), which gives up what the take got, as it does where the leader is gone already.
    leader_.store(&leader);
    enter();
    take(fd);
    if (!leader.held())
        noteBreak();
    leave();
}

bool SoleOpenerLease::lock(uint32_t recno) {
    if (!held())
        return false;
    enter();
    bool here = held();
    if (here)
        records_.insert(recno);
    leave();
    return here;
}

bool SoleOpenerLease::unlock(uint32_t recno) {
    if (!held()) {
        if (anyLost())
            forget(recno);
        return false;
    }
    enter();
    bool here = held();
    if (here)
        records_.erase(recno);
    leave();
    return here;
}

void SoleOpenerLease::forgetAll() {
    if (!held() && !anyLost())
        return;
    enter();
    records_.clear();
    anyLost_.store(false);
    leave();
}

bool SoleOpenerLease::lost(uint32_t recno) {
    if (!anyLost())
        return false;
    enter();
    bool gone = !held() && records_.contains(recno);
    leave();
    return gone;
}

void SoleOpenerLease::forget(uint32_t recno) {
    enter();
    if (!held()) {
        records_.erase(recno);
        anyLost_.store(!records_.empty());
    }
    leave();
}

int SoleOpenerLease::breakSignal() {
    return leaseBreakSignal();
}

std::optional<SoleOpenerLease::Holder> SoleOpenerLease::holderAt(uint64_t device, uint64_t inode) {
    // A line of the list: "3: LEASE  BREAKING  WRITE 4711 fd:01:123456 0 EOF"; an opener waiting
    // for the lease is listed after it with "->".
    std::ifstream locks("/proc/locks");
    std::string line;
    long pid = 0;
    bool sameDevice = false;
    while (!sameDevice && std::getline(locks, line)) {
        std::istringstream words(line);
        std::string number, kind, state, type, holder, file;
        if (!(words >> number >> kind >> state >> type >> holder >> file) || kind != "LEASE")
            continue;
        unsigned major = 0, minor = 0;
        unsigned long long ino = 0;
        if (std::sscanf(file.c_str(), "%x:%x:%llu", &major, &minor, &ino) != 3 || ino != inode)
            continue;
        // A lease on an overlay is listed with the overlay's device, which the file does not show:
        // the inode alone then, unless a lease of the very device follows.
        sameDevice = makedev(major, minor) == device;
        if (sameDevice || pid == 0)
            pid = std::strtol(holder.c_str(), nullptr, 10);
    }
    if (pid <= 0)
        return std::nullopt;
    Holder holder;
    holder.pid = pid;
    // Read whole: the name a process chose may hold a line break.
    auto whole = [&](const char* file) {
        std::ifstream in("/proc/" + std::to_string(pid) + "/" + file);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    holder.program = whole("comm");
    if (!holder.program.empty() && holder.program.back() == '\n')
        holder.program.pop_back();
    struct stat st {};
    if (::stat(("/proc/" + std::to_string(pid)).c_str(), &st) == 0)
        holder.user = userName(st.st_uid);
    // The process's state follows its name, which is in parentheses and may hold blanks.
    std::string stat = whole("stat");
    size_t close = stat.rfind(')');
    holder.stopped = close != std::string::npos && close + 2 < stat.size() &&
                     (stat[close + 2] == 'T' || stat[close + 2] == 't');
    return holder;
}

std::string SoleOpenerLease::holderOf(uint64_t device, uint64_t inode) {
    std::optional<Holder> holder = holderAt(device, inode);
    if (!holder)
        return {};
    std::string described = "process " + std::to_string(holder->pid);
    if (!holder->user.empty())
        described += " of user " + holder->user;
    if (!holder->program.empty())
        described += ", running the program " + quotedName(holder->program);
    if (holder->stopped)
        described += ", stopped";
    return described;
}

void SoleOpenerLease::breakFor(int fd) noexcept {
    for (int i = 0; i < kSlots; ++i) {
        if (fds[i].load() != fd)
            continue;
        if (SoleOpenerLease* lease = leases[i].load()) {
            lease->noteBreak();
            lease->convertIfPending();
        }
    }
}

void SoleOpenerLease::forgetInChild() noexcept {
    // A forked child shares the parent's descriptions but not its leases: the kernel signals the
    // parent, which alone knows the locks held there. The child takes every lock in the kernel.
    for (int i = 0; i < kSlots; ++i) {
        if (SoleOpenerLease* lease = leases[i].load())
            lease->held_.store(false);
        fds[i].store(-1);
        leases[i].store(nullptr);
    }
}

void SoleOpenerLease::enter() noexcept {
    // Only a handler on another thread converts meanwhile, and briefly.
    for (int idle = Idle; !state_.compare_exchange_weak(idle, Busy); idle = Idle)
        std::this_thread::yield();
}

void SoleOpenerLease::leave() noexcept {
    state_.store(Idle);
    if (breakPending_.load())
        convertIfPending();
}

void SoleOpenerLease::convertIfPending() noexcept {
    int idle = Idle;
    if (!state_.compare_exchange_strong(idle, Converting))
        return;  // the thread working on the locks converts when it leaves
    if (breakPending_.exchange(false) && held_.load()) {
        // Nobody else has the file open yet, unless the kernel gave up waiting for this process (it
        // was stopped past the break time) and let another opener in: then the lease is gone before
        // it is given up here, and every lock held here may have been taken, used and released by
        // the other meanwhile. All of them are lost then; else only those the kernel refuses, which
        // in time it never does. Nothing here may allocate, in a signal handler; erasing members while
        // walking the set is safe.
        records_.forEach([&](uint32_t recno) { lockInKernel(fd_, recno); });
        // Before the opener is let in: once in, it finds no lease that followed this one, even where
        // this process is stopped right after.
        breakFollowers();
        bool inTime = giveUp();
        if (inTime)
            records_.forEach([&](uint32_t recno) {
                if (!heldByOther(fd_, recno))
                    records_.erase(recno);
            });
        anyLost_.store(!records_.empty());
        held_.store(false);
    }
    state_.store(Idle);
}

void SoleOpenerLease::breakFollowers() noexcept {
    for (int i = 0; i < kSlots; ++i)
        if (SoleOpenerLease* follower = leases[i].load(); follower && follower->leader_.load() == this) {
            follower->noteBreak();
            follower->convertIfPending();
        }
}

void SoleOpenerLease::noteBreak() noexcept {
    breaks_.fetch_add(1, std::memory_order_seq_cst);
    breakPending_.store(true);
}

bool SoleOpenerLease::giveUp() noexcept {
    // Nobody else can have written the file yet: the change time now is this station's last
    // write's. Raised where the others look only once given up in time; else another opener may
    // have written before the look.
    int64_t changeTime = factsOf(fd_).changeTime;
    // The opener let in by the lease's end may look before the number is raised: the look is shown
    // to it meanwhile, so that it waits for the number rather than take these writes for another
    // program's.
    int64_t* looking = looking_.load();
    if (looking && changeTime != 0)
        std::atomic_ref<int64_t>(*looking).store(changeTime);
    bool inTime = ::fcntl(fd_, F_SETLEASE, F_UNLCK) == 0;
    if (int64_t pause = pauseAfterGivingUp.load(std::memory_order_relaxed); pause != 0) {
        struct timespec left {
            time_t(pause / 1'000'000'000), long(pause % 1'000'000'000)
        };
        while (::nanosleep(&left, &left) != 0 && errno == EINTR) {
        }
    }
    if (inTime && changeTime != 0) {
        if (int64_t* at = lastWritten_.load()) {
            std::atomic_ref<int64_t> lastWritten(*at);
            int64_t known = lastWritten.load();
            while (known < changeTime && !lastWritten.compare_exchange_weak(known, changeTime)) {
            }
        }
    }
    if (looking && changeTime != 0) {
        int64_t shown = changeTime;
        std::atomic_ref<int64_t>(*looking).compare_exchange_strong(shown, 0);
    }
    changeTimeAtEnd_.store(inTime ? changeTime : 0);
    return inTime;
}

void SoleOpenerLease::keepChangeTimeAtEndIn(int64_t* lastWritten, int64_t* looking) noexcept {
    if (lastWritten != nullptr)
        looking_.store(looking);
    if (lastWritten_.exchange(lastWritten) == nullptr || lastWritten != nullptr)
        return;
    looking_.store(nullptr);
    // A handler that took the number named before may still be storing into it.
    while (handlersRunning.load() != 0)
        std::this_thread::yield();
}

}  // namespace host::db

namespace host::test {

void pauseAfterGivingUpALease(std::chrono::nanoseconds pause) {
    db::pauseAfterGivingUp.store(pause.count(), std::memory_order_relaxed);
}

}  // namespace host::test
