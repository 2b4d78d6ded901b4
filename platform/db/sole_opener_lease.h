#pragma once
// Record locks that stay in the process while its description is the only one open on the table's
// file anywhere: nobody else can see a lock then, since seeing one takes an open description. A
// write lease on the description makes the kernel hold back any other open of the file (another
// station, another program, another work area of this process) and signal this process first; the
// signal's handler takes every record lock held here in the kernel and gives the lease up, and only
// then does the other open go on. So every other opener finds the locks it would have found had
// they been taken in the kernel all along, and a station alone with its table locks and releases a
// record without a system call.
//
// The kernel ends a lease by itself when its holder has not given it up after the lease break time
// (/proc/sys/fs/lease-break-time, 45 seconds): a station stopped that long (Ctrl+Z, a debugger) lets
// another opener take a record it holds, change it and let it go again. Once the kernel has ended the
// lease, every lock held here is lost: the station is told so (lost) and must not write those
// records, which the other opener may have changed meanwhile. A table opened exclusively holds one
// with no record locks (its station takes none in the kernel either), so that the looks at its change
// time can wait for the lease's end (table_state.cpp). Tables opened read-only hold none, nor tables
// on a network file system, whose other openers may be other machines.
//
// An index a station writes again and again holds one too, with no record locks: while it is held
// nobody but its description can write the file, so the looks at its change time can wait for the
// lease's end (table_state.cpp), whose break looks before giving the lease up. A station that shares
// the table takes it only while it holds the table's lease, and gives it up with that lease: another
// station opening the table then never waits for an index of a station stopped meanwhile.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/db/record_set.h"

namespace host::db {

class SoleOpenerLease {
public:
    SoleOpenerLease() = default;
    SoleOpenerLease(const SoleOpenerLease&) = delete;
    SoleOpenerLease& operator=(const SoleOpenerLease&) = delete;
    // Gives the lease up; the description's record locks held here go with it, as they would with
    // the description's close.
    ~SoleOpenerLease();

    // Takes the lease on the description fd (open for writing) when no other description of the file
    // is open; holds nothing otherwise, and every lock goes to the kernel. local: the caller found the
    // file on a local file system already (onLocalFileSystem), which is then not asked again.
    void take(int fd, bool local = false);
    // The same while the leader's lease is held, and given up with it: the break of the leader's
    // lease gives this one up too, looking first as every break does. Taken only once.
    void takeFollowing(int fd, SoleOpenerLease& leader);
    bool held() const { return held_.load(std::memory_order_acquire); }
    // How many breaks of the lease the process has heard of, counted as each is heard, before the
    // lease is given up: a reader that found the lease held and the count unchanged after its reads
    // read nothing another opener wrote (nobody gets in before the lease is given up).
    uint32_t breaks() const { return breaks_.load(std::memory_order_seq_cst); }

    // While the lease is held nobody but this description can write the file, so its change time
    // moves by this station's writes alone. The lease's break looks at the change time just before
    // giving the lease up, keeps it (changeTimeAtEnd), and raises the number at lastWritten to it
    // where one is named here: the latest change time the stations' writes left, where the station
    // about to open looks. Not at the close, where nothing looks any more. Only once the lease is
    // given up does the break know it did so in time (else another opener may have written before
    // the look); the station it lets in may look before the number is raised, and finds the look at
    // `looking` from just before the lease is given up until the number is raised (or is not, the
    // lease ended by the kernel first), then 0 again. Both must stay valid until they are named no
    // more; naming none returns once no handler can still be storing into them.
    void keepChangeTimeAtEndIn(int64_t* lastWritten, int64_t* looking) noexcept;
    // The file's change time when the lease's break gave it up, looked at before it did; 0 while
    // the lease is held, after the close, and where the kernel had ended it first (another opener
    // may have written before the look). Valid once held() answers false.
    int64_t changeTimeAtEnd() const { return changeTimeAtEnd_.load(std::memory_order_acquire); }

    // While the lease is held, takes the record's lock here and answers true; false when the lease
    // is gone: the caller takes it in the kernel.
    bool lock(uint32_t recno);
    // Releases a lock this lease holds here and answers true; false when the caller must release
    // it in the kernel (the lease is gone, and with it every lock it held went to the kernel).
    bool unlock(uint32_t recno);
    // Forgets the locks held here, and those lost: the description's file lock covers them from now
    // on, and its release releases them, as it does locks held in the kernel.
    void forgetAll();
    // Whether the record's lock, held here, was lost at the lease's break: the kernel ended the lease
    // before this process answered (or refused the lock), so another opener may have taken it.
    // Forgotten by unlock.
    bool lost(uint32_t recno);
    bool anyLost() const { return anyLost_.load(std::memory_order_acquire); }

    // The signal the kernel sends for a break of a lease of this process (its handler installed).
    static int breakSignal();

    // Who holds a lease on a file, as the system lists leases: so that a user held back can be told
    // whom to ask.
    struct Holder {
        long pid = 0;
        std::string program;  // empty when the process could not be looked at
        std::string user;     // the process's owner (a name, else the number); empty as above
        bool stopped = false;
    };
    // The holder of a lease on the file (device, inode); nothing when none is listed.
    static std::optional<Holder> holderAt(uint64_t device, uint64_t inode);
    // The same in words: "process 4711 of user anna, running the program \"vorovoz\", stopped";
    // empty when none is listed. For an open that waited for the holder in vain. The program's name
    // is whatever its process chose to be called: said as a name, in quotes, each character that
    // is no printable one (a line break, an escape) and each quote or backslash written as a
    // backslash sequence, so that no name reads as the box's own words.
    static std::string holderOf(uint64_t device, uint64_t inode);

    // Called from the lease break signal's handler for the description fd.
    static void breakFor(int fd) noexcept;
    // Called in a forked child: the leases are the parent's.
    static void forgetInChild() noexcept;

private:
    enum State : int { Idle, Busy, Converting };
    // The calling thread works on the locks held here; a handler interrupting it only notes the
    // break, which leave() then carries out.
    void enter() noexcept;
    void leave() noexcept;
    // Takes the locks held here in the kernel and gives the lease up, unless another thread works
    // on them: that one does it when it leaves.
    void convertIfPending() noexcept;
    // Forgets a lost lock: its holder let it go.
    void forget(uint32_t recno);
    // Gives the lease up (its change time looked at first, and kept before held() answers false,
    // which the caller then makes it) and answers whether this process did so in time, before the
    // kernel ended it.
    bool giveUp() noexcept;
    // Gives up the leases that follow this one.
    void breakFollowers() noexcept;
    // Counts the break (breaks) and leaves it to be carried out.
    void noteBreak() noexcept;

    int fd_ = -1;
    std::atomic<bool> held_{false};
    std::atomic<int> state_{Idle};
    std::atomic<bool> breakPending_{false};
    std::atomic<uint32_t> breaks_{0};
    std::atomic<bool> anyLost_{false};
    std::atomic<int64_t> changeTimeAtEnd_{0};
    std::atomic<int64_t*> lastWritten_{nullptr};
    std::atomic<int64_t*> looking_{nullptr};
    // The lease this one is given up with (takeFollowing); compared, never followed, by the break
    // of another lease: it may be gone by then.
    std::atomic<const SoleOpenerLease*> leader_{nullptr};
    // The locks held here while the lease is; once it is broken, those the kernel refused.
    RecordSet records_;
};

// A name a process gave itself (what the system lists for it), in quotes, as text nobody reads as
// anything but a name: a character that is no printable one, and a quote or backslash, as a
// backslash sequence ("a\nb \"c\"\x1b[2J").
std::string quotedName(const std::string& name);

}  // namespace host::db

namespace host::test {

// Makes every lease break of this process pause for `pause` between giving the lease up and raising
// the change time it looked at (keepChangeTimeAtEndIn), as a station descheduled there does: the
// opener it let in meanwhile meets that moment. Off again with zero.
void pauseAfterGivingUpALease(std::chrono::nanoseconds pause);

}  // namespace host::test
