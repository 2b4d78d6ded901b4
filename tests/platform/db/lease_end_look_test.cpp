// A station alone with its table writes under its lease, unlooked-at once it looked there; another
// station's open breaks the lease. The first station looks at the change time, gives the lease up
// and only then raises the number the stations' writes left to it: the opener it let in may look
// before that. Descheduled there (played by a pause), the first station's writes meet the opener
// unpublished, and must not be taken for another program's: that would refuse a save whose record
// shares its keys with another ("another program wrote the table"), have every index compared and
// keep the last close from recording the table.

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "platform/db/sole_opener_lease.h"
#include "tests/platform/db/process_test_support.h"

namespace host::db::test {
namespace {

using namespace std::chrono_literals;

class LeaseEndLookTest : public DbTest {
protected:
    void TearDown() override {
        setLockWaitLimit(limit_);
        DbTest::TearDown();
    }
    // The wait for the first station's number must not reach its bound on a busy machine.
    const std::chrono::milliseconds limit_ = setLockWaitLimit(60s);
};

TEST_F(LeaseEndLookTest, AnOpenerThatLooksBeforeTheLeasesHolderRaisedTheNumberWaitsForIt) {
    ASSERT_TRUE(makeOneSupplierTable("Anna"));
    ASSERT_TRUE(open("LIEF") && area().addIndex("LIEFNAME") && area().appendBlank() &&
                area().fieldPut("NAME", Value("Bert")) && area().commit() && close());
    Pipe wrote, closeNow;
    pid_t first = spawn([&] {
        wrote.closeRead();
        closeNow.closeWrite();
        host::test::pauseAfterGivingUpALease(1s);
        if (!open("LIEF") || !area().addIndex("LIEFNAME") || !area().goTo(1) || !area().lockRecord(1))
            return false;
        // The first change looked at under the lease, the second then left to the lease's end.
        for (const char* name : {"Anja", "Anke"})
            if (!area().fieldPut("NAME", Value(name)) || !area().commit())
                return false;
        area().unlockAll();
        wrote.put('w');
        return closeNow.get() == 'c' && close();
    });
    wrote.closeWrite();
    closeNow.closeRead();
    ASSERT_EQ(wrote.get(), 'w');

    ErrorLog log;
    setErrorHandler(log.handler());
    EXPECT_TRUE(open("LIEF") && area().addIndex("LIEFNAME") && area().goTo(2) && area().lockRecord(2) &&
                area().fieldPut("NAME", Value("Berta")) && area().commit());
    setErrorHandler({});
    EXPECT_TRUE(log.errors.empty()) << log.errors.front().description;
    EXPECT_FALSE(area().writtenByOthers()) << "the first station's writes were taken for another program's";
    closeNow.put('c');
    EXPECT_EQ(exitStatus(first), 0);
    ASSERT_TRUE(close());
    EXPECT_EQ(openWithIndexError("LIEF", "LIEFNAME"), "");
}

}  // namespace
}  // namespace host::db::test
