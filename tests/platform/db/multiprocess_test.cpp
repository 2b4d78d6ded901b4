// Several processes on one table: record locks, concurrent appends with index updates, and
// processes killed in the middle of their work. Children are forked; they report through pipes
// and leave with _exit, so that they never run the parent's exit procedure on inherited areas.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <thread>

#include "platform/db/dbf_format.h"
#include "platform/db/ntx_index.h"
#include "tests/platform/db/db_test_support.h"
#include "tests/platform/db/process_test_support.h"

namespace host::db::test {
namespace {

class MultiProcessTest : public DbTest {
protected:
    void makeTable(bool withIndexes) {
        ASSERT_TRUE(createTable("SHARED", supplierFields()));
        ASSERT_TRUE(open("SHARED"));
        ASSERT_TRUE(area().appendBlank());
        ASSERT_TRUE(area().appendBlank());
        if (withIndexes) {
            ASSERT_TRUE(area().createIndex("SHNAME", "SHNAME", "LIEFNAME"));
            ASSERT_TRUE(area().createIndex("SHPLZ", "SHPLZ", "PLZ + LIEFNAME"));
        }
        ASSERT_TRUE(close());
    }
    static bool openWithIndexes() {
        return open("SHARED") && area().addIndex("SHNAME") && area().addIndex("SHPLZ");
    }
};

TEST_F(MultiProcessTest, ARecordLockedByOneProcessCannotBeLockedByAnother) {
    makeTable(false);
    ASSERT_TRUE(open("SHARED"));
    WorkArea& mine = area();
    ASSERT_TRUE(mine.lockRecord(1));

    // The child sees record 1 held, record 2 free, and the file lock refused.
    pid_t child = spawn(
        [] { return open("SHARED") && !area().lockRecord(1) && area().lockRecord(2) && !area().lockFile(); });
    EXPECT_EQ(exitStatus(child), 0);

    // A lock held by the child refuses ours until the child is gone.
    Pipe locked, release;
    child = spawn([&] {
        if (!open("SHARED") || !area().lockRecord(2))
            return false;
        locked.put('L');
        return release.get() == 'G';
    });
    ASSERT_EQ(locked.get(), 'L');
    EXPECT_FALSE(mine.lockRecord(2));
    EXPECT_FALSE(mine.lockFile());
    release.put('G');
    EXPECT_EQ(exitStatus(child), 0);
    EXPECT_TRUE(mine.lockRecord(2));
}

TEST_F(MultiProcessTest, TwoProcessesAppendingEndWithEveryRecordOnceInTableAndIndexes) {
    makeTable(true);
    constexpr int kPerProcess = 1000;
    std::vector<pid_t> children;
    for (char who : {'A', 'B'}) {
        children.push_back(spawn([who] {
            if (!openWithIndexes())
                return false;
            WorkArea& a = area();
            for (int i = 0; i < kPerProcess; ++i) {
                std::string name = std::string(1, who) + std::to_string(i);
                if (!a.appendBlank() || !a.fieldPut("LIEFNAME", name) ||
                    !a.fieldPut("PLZ", std::to_string(i % 97)))
                    return false;
                a.unlockAll();
            }
            return a.commit();
        }));
    }
    for (pid_t child : children)
        EXPECT_EQ(exitStatus(child), 0);

    ASSERT_TRUE(openWithIndexes());
    WorkArea& a = area();
    EXPECT_EQ(a.lastRec(), 2u + 2 * kPerProcess);
    std::map<std::string, int> seen;
    for (uint32_t r = 3; r <= a.lastRec(); ++r) {
        a.goTo(r);
        std::string name = a.fieldGet("LIEFNAME").text();
        ++seen[name.substr(0, name.find(' '))];
    }
    EXPECT_EQ(seen.size(), size_t(2 * kPerProcess));
    for (auto& [name, count] : seen)
        EXPECT_EQ(count, 1) << name;
    EXPECT_EQ(a.checkOrders(), "");  // both indexes: structure, every record once, right keys
    for (int order : {1, 2}) {
        a.setOrder(order);
        uint32_t walked = 0;
        for (a.goTop(); !a.eof(); a.skip())
            ++walked;
        EXPECT_EQ(walked, 2u + 2 * kPerProcess);
    }
}

// A child appends records until it is killed; the parent kills it after a random number of
// completed records and checks what the files hold. (Kills from several writers at once: crash_test.)
// A fixed number of rounds, however long a busy machine takes for them.
TEST_F(MultiProcessTest, AProcessKilledWhileAppendingLeavesTablesThatOpen) {
    makeTable(true);
    std::mt19937 random(4711);
    uint32_t expectedAtLeast = 2;
    std::set<uint32_t> blanks = {1, 2};  // appended but killed before their name was written
    for (int rounds = 1; rounds <= 12; ++rounds) {
        Pipe progress;
        pid_t child = spawn([&] {
            progress.closeRead();
            if (!openWithIndexes())
                return false;
            WorkArea& a = area();
            for (int i = 0;; ++i) {
                if (!a.appendBlank() ||
                    !a.fieldPut("LIEFNAME", "K" + std::to_string(rounds) + "-" + std::to_string(i)))
                    return false;
                a.unlockAll();
                progress.put('+');
            }
        });
        progress.closeWrite();
        int wait = 1 + int(random() % 40);
        int acknowledged = 0;
        while (acknowledged < wait && progress.get() == '+')
            ++acknowledged;
        ::kill(child, SIGKILL);
        waitForChild(child);
        while (progress.get() == '+')
            ++acknowledged;
        expectedAtLeast += uint32_t(acknowledged);

        // The table opens; it counts every acknowledged record and at most the one in flight.
        ErrorLog log;
        setErrorHandler(log.handler());
        ASSERT_TRUE(open("SHARED")) << "round " << rounds;
        WorkArea& a = area();
        uint32_t count = a.lastRec();
        EXPECT_GE(count, expectedAtLeast);
        EXPECT_LE(count, expectedAtLeast + 1);
        for (uint32_t r = 3; r <= count; ++r) {
            a.goTo(r);
            std::string name = a.fieldGet("LIEFNAME").text();
            if (name == std::string(10, ' ') && r == count)
                blanks.insert(r);
            EXPECT_TRUE(name[0] == 'K' || blanks.count(r)) << r << ": " << name;
        }
        expectedAtLeast = count;

        // Opening the table rolled back the child's unfinished change: no index is damaged, both
        // are accepted and agree with the table.
        for (const char* file : {"SHNAME.ntx", "SHPLZ.ntx"})
            EXPECT_EQ(NtxIndex::open(path(file), true)->check(), "") << file << ", round " << rounds;
        EXPECT_TRUE(a.addIndex("SHNAME") && a.addIndex("SHPLZ"))
            << (log.errors.empty() ? "" : log.errors.back().description);
        EXPECT_EQ(a.checkOrders(), "") << "round " << rounds;
        ASSERT_TRUE(close());
        setErrorHandler({});
    }
}

// Whether the kernel lists a lock request waiting on the file (a "->" line of /proc/locks).
bool someoneWaitsOn(const std::string& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0)
        return false;
    std::ifstream locks("/proc/locks");
    std::string inode = ":" + std::to_string(st.st_ino) + " ";
    for (std::string line; std::getline(locks, line);)
        if (line.find("->") != std::string::npos && line.find(inode) != std::string::npos)
            return true;
    return false;
}

// A station saving a new record holds the table's file lock from before its append to after its
// commit; its header lock is free in between at both ends. Another station appending directly in
// either gap finds the new record's lock taken: it waits for the unlock and appends after the saved
// record, instead of failing.
TEST_F(MultiProcessTest, ADirectAppendWaitsForAnotherStationsSaveOfANewRecord) {
    struct Gap {
        const char* name;
        bool saved;  // the other station has committed its record when the append comes
    };
    for (Gap gap : {Gap{"between the file lock and the append", false},
                    Gap{"between the commit and the unlock", true}}) {
        SCOPED_TRACE(gap.name);
        makeTable(true);
        Pipe inGap;
        pid_t saver = spawn([&] {
            if (!openWithIndexes())
                return false;
            WorkArea& a = area();
            auto save = [&] {
                return a.appendBlank() && a.fieldPut("LIEFNAME", std::string("SAVED")) && a.commit();
            };
            if (!a.lockFile() || (gap.saved && !save()))
                return false;
            inGap.put('G');
            // Until the other station waits for the lock (bounded: a refused append does not wait).
            auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (!someoneWaitsOn(path("SHARED.dbf")) && std::chrono::steady_clock::now() < until)
                std::this_thread::yield();
            if (!gap.saved && !save())
                return false;
            a.unlockAll();
            return true;
        });
        ASSERT_EQ(inGap.get(), 'G');
        ASSERT_TRUE(openWithIndexes());
        WorkArea& a = area();
        ErrorLog log;
        setErrorHandler(log.handler());
        EXPECT_TRUE(a.appendBlank()) << (log.errors.empty() ? "" : log.errors.back().description);
        EXPECT_EQ(a.recno(), 4u);
        EXPECT_TRUE(a.isLocked(4));
        EXPECT_TRUE(a.fieldPut("LIEFNAME", std::string("DIRECT")));
        a.unlockAll();
        setErrorHandler({});
        EXPECT_EQ(exitStatus(saver), 0);
        a.goTo(3);
        EXPECT_EQ(a.fieldGet("LIEFNAME").text(), "SAVED     ");
        a.goTo(4);
        EXPECT_EQ(a.fieldGet("LIEFNAME").text(), "DIRECT    ");
        EXPECT_EQ(a.checkOrders(), "");
        ASSERT_TRUE(close());
    }
}

// Two work areas of one process: the one holding the file lock cannot let go while the other
// waits in the same thread, so the append is refused at once.
TEST_F(MultiProcessTest, ADirectAppendBesideAFileLockOfThisProcessIsRefusedAtOnce) {
    makeTable(false);
    ASSERT_TRUE(open("SHARED"));
    WorkArea& locker = area();
    ASSERT_TRUE(locker.lockFile());
    ASSERT_TRUE(open("SHARED"));
    ErrorLog log;
    setErrorHandler(log.handler());
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(area().appendBlank());
    EXPECT_LT(std::chrono::steady_clock::now() - start, lockWaitLimit());
    ASSERT_FALSE(log.errors.empty());
    EXPECT_EQ(log.errors.back().genCode, gen::kSharing);
    setErrorHandler({});
    locker.unlockAll();
    EXPECT_TRUE(area().appendBlank());
    EXPECT_EQ(area().recno(), 3u);
}

// A station alone with its table keeps its record locks in the process. Whoever opens the table next
// must find them taken all the same, at the moment it looks: another station, another program that
// follows the locking convention with locks of its own kind, another work area of this process.
// And it reads what the station wrote and committed.
TEST_F(MultiProcessTest, TheRecordLocksOfAStationAloneAreSeenByWhoeverOpensTheTableNext) {
    const std::string table = path("SHARED.dbf");
    // Record 2's PREIS: the header, five fields, the terminator, record 1, the flag and two fields.
    const uint64_t price = 32 + 5 * 32 + 1 + 34 + 1 + 10 + 5;
    struct Case {
        const char* who;
        bool forked;
        // Whether records 1 and 3 are refused, record 2 is free and its PREIS reads 2.50.
        std::function<bool()> looks;
    };
    const Case cases[] = {
        {"another station", true,
         [] {
             return open("SHARED") && !area().lockRecord(1) && !area().lockRecord(3) && !area().lockFile() &&
                    area().goTo(2) && area().fieldGet("PREIS").number() == 2.5 && area().lockRecord(2);
         }},
        {"another program", true,
         [&] {
             int fd = ::open(table.c_str(), O_RDWR | O_CLOEXEC);
             auto refused = [&](uint32_t recno) {
                 struct flock fl {};
                 fl.l_type = F_WRLCK;
                 fl.l_whence = SEEK_SET;
                 fl.l_start = off_t(dbf::recordLock(recno));
                 fl.l_len = 1;
                 return ::fcntl(fd, F_SETLK, &fl) != 0 && (errno == EAGAIN || errno == EACCES);
             };
             char bytes[9] = {};
             return fd >= 0 && refused(1) && refused(3) && !refused(2) &&
                    ::pread(fd, bytes, sizeof bytes, off_t(price)) == 9 &&
                    std::string(bytes, 9) == "     2.50";
         }},
        {"another work area of this process", false,
         [] {
             return open("SHARED") && !area().lockRecord(1) && !area().lockRecord(3) && area().goTo(2) &&
                    area().fieldGet("PREIS").number() == 2.5 && area().lockRecord(2);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.who);
        makeTable(false);
        ASSERT_TRUE(open("SHARED"));
        WorkArea& mine = area();
        ASSERT_TRUE(mine.appendBlank());
        mine.unlockAll();
        ASSERT_TRUE(mine.goTo(1));
        ASSERT_TRUE(mine.lockRecord());
        ASSERT_TRUE(mine.goTo(2));
        ASSERT_TRUE(mine.lockRecord());
        ASSERT_TRUE(mine.fieldPut("PREIS", Value(Number{2.5, 2})));
        mine.unlockRecord(2);
        ASSERT_TRUE(mine.commit());
        ASSERT_TRUE(mine.lockRecord(3));
        if (c.forked) {
            EXPECT_EQ(exitStatus(spawn(c.looks)), 0);
        } else {
            EXPECT_TRUE(c.looks());
        }
        // And the locks stay this station's: released, the others may take them.
        mine.unlockAll();
        if (c.forked) {
            EXPECT_EQ(exitStatus(spawn(
                          [] { return open("SHARED") && area().lockRecord(1) && area().lockRecord(3); })),
                      0);
        }
        closeAll();
    }
}

}  // namespace
}  // namespace host::db::test
