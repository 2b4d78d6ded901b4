// A station alone with its table holds its record locks inside the process under a lease. Stopped
// past the lease break time (Ctrl+Z, a debugger), it does not answer the break, the kernel ends the
// lease by itself and another station takes a record it holds. The station is stood in for by a
// process that blocks the break's signal: it sees the break come, ends the lease as the kernel would,
// lets the other station work, and only then runs the break's handling, as on its resumption.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <ctime>
#include <string>

#include "platform/db/sole_opener_lease.h"
#include "tests/platform/db/db_test_support.h"
#include "tests/platform/db/process_test_support.h"

namespace host::db::test {
namespace {

using LostLeaseTest = DbTest;

TEST_F(LostLeaseTest, AStationThatLostARecordLockWhileStoppedRefusesToWriteIt) {
    ASSERT_TRUE(createTable("LIEF", {{"NAME", 'C', 10, 0}}));
    ASSERT_TRUE(open("LIEF"));
    ASSERT_TRUE(area().appendBlank());
    ASSERT_TRUE(area().fieldPut("NAME", Value("Anna")));
    ASSERT_TRUE(area().appendBlank());
    ASSERT_TRUE(close());

    Pipe locked, changed, said;
    pid_t stopped = spawn([&] {
        changed.closeWrite();
        sigset_t breakSignal;
        sigemptyset(&breakSignal);
        sigaddset(&breakSignal, SoleOpenerLease::breakSignal());
        ::sigprocmask(SIG_BLOCK, &breakSignal, nullptr);
        if (!open("LIEF") || !area().goTo(1) || !area().lockRecord() || !area().lockRecord(2) ||
            !area().fieldPut("NAME", Value("Stopped")))
            return false;
        locked.put('L');
        // The other station's open is held back for this station's answer.
        siginfo_t info{};
        const timespec limit{30, 0};
        if (::sigtimedwait(&breakSignal, &info, &limit) < 0)
            return false;
        ::fcntl(info.si_fd, F_SETLEASE, F_UNLCK);  // the kernel, after the break time
        if (changed.get() != 'D')
            return false;
        SoleOpenerLease::breakFor(info.si_fd);  // resumed
        auto outcome = [](auto write) {
            try {
                return std::string(write() ? "written" : "failed");
            } catch (const Error& e) {
                return "error " + std::to_string(e.genCode);
            }
        };
        said.putLine("record 1: " + outcome([] {
                         area().unlockRecord(1);
                         return true;
                     }));
        // The other station might as well have changed record 2 and let it go again.
        said.putLine("record 2: " + outcome([] {
                         return area().goTo(2) && area().fieldPut("NAME", Value("Late")) && area().commit();
                     }));
        // Released, read afresh and locked again, it is the station's own.
        area().unlockAll();
        said.putLine("again: " + outcome([] {
                         return area().lockRecord(2) && area().fieldPut("NAME", Value("Again")) &&
                                area().commit();
                     }));
        return changed.get() == 'E';
    });
    // A child that fails ends these pipes for the parent.
    locked.closeWrite();
    said.closeWrite();
    ASSERT_EQ(locked.get(), 'L');
    ASSERT_TRUE(open("LIEF"));
    ASSERT_TRUE(area().goTo(1));
    ASSERT_TRUE(area().lockRecord()) << "the lock held under the lease was not handed to the kernel";
    ASSERT_TRUE(area().fieldPut("NAME", Value("Other")));
    ASSERT_TRUE(area().commit());
    area().unlockAll();
    changed.put('D');
    EXPECT_EQ(said.getLine().value_or(""), "record 1: error 38");
    EXPECT_EQ(said.getLine().value_or(""), "record 2: error 38");
    EXPECT_EQ(said.getLine().value_or(""), "again: written");
    EXPECT_FALSE(area().lockRecord(2)) << "a lock handed to the kernel at the break is not the station's";
    changed.put('E');
    EXPECT_EQ(exitStatus(stopped), 0);
    ASSERT_TRUE(area().goTo(1));
    EXPECT_EQ(area().fieldGet("NAME").text(), "Other     ") << "the other station's change was overwritten";
    ASSERT_TRUE(area().goTo(2));
    EXPECT_EQ(area().fieldGet("NAME").text(), "Again     ");
}

}  // namespace
}  // namespace host::db::test
