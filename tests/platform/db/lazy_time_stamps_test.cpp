// A file system mounted with `lazytime` keeps change times in memory and writes them out only with
// another change of the inode, at a sync, or a day after: a power cut hours after another program's
// write can keep the write and lose its change time, so that the table looks as the last close
// recorded it. Within the machine's run the kernel's times are right; a record taken before the
// machine restarted must vouch for nothing there, and every index be compared. The lost change time is
// laid as the power cut would leave it: the record takes the table as it is after the write.

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/db/file_facts.h"
#include "tests/platform/db/db_test_support.h"
#include "tests/platform/db/loop_mount.h"
#include "tests/platform/db/machines.h"
#include "tests/platform/db/perl_pack.h"
#include "tests/platform/db/state_record.h"
#include "tests/platform/db/tool_edits.h"

namespace host::db::test {
namespace {

class LazyTimeStampsTest : public LoopMountedDataTest {
protected:
    void TearDown() override {
        runOn(thisMachineNow());
        LoopMountedDataTest::TearDown();
    }
};

struct LostChangeTime {
    const char* what;
    const char* options;  // the mount's
    Machine recordedIn;   // the run the last close took its record in
    Machine openedIn;     // the run of the next open
    bool compared;        // whether that open compares the index with its table
};

// Perl's XBase renames OTTO to AAAA after the last close; the power cut keeps the write and loses its
// change time. Where a restart lies between the record and the open on a lazytime mount, the index
// is compared and refused (noted, built at the next open), never taken up to answer "not found".
// Within the record's run, and where change times reach the disk with the journal's next commit
// seconds after the write, the record still vouches: no comparison at every first open after a
// restart.
TEST_F(LazyTimeStampsTest, ARecordTakenBeforeARestartVouchesForNothingWhereChangeTimesWaitInMemory) {
    const LostChangeTime cases[] = {
        {"lazytime, restarted since", "lazytime", thisMachineBeforeARestart(), thisMachineNow(), true},
        {"lazytime, a record naming no run", "lazytime", thisMachineWithoutABootId(), thisMachineNow(), true},
        {"lazytime, no run told at all", "lazytime", thisMachineWithoutABootId(), thisMachineWithoutABootId(),
         true},
        {"lazytime, the same run", "lazytime", thisMachineNow(), thisMachineNow(), false},
        {"times written with the journal, restarted since", "", thisMachineBeforeARestart(), thisMachineNow(),
         false},
    };
    for (const LostChangeTime& c : cases) {
        SCOPED_TRACE(c.what);
        if (!mountData("ext4", {"-I", "256"}, c.options))
            GTEST_SKIP() << "cannot mount an ext4 image here";
        const std::string table = path("LIEF.dbf");
        {
            DbFile file = DbFile::create(table + ".probe");
            EXPECT_EQ(keepsChangeTimesInMemory(file.fd()), std::string(c.options) == "lazytime");
        }
        runOn(c.recordedIn);
        ASSERT_NO_FATAL_FAILURE(makePackedSuppliers(supplierFields()));
        ASSERT_TRUE(close());
        setFieldAsPerl(table, 5, "LIEFNAME", "AAAA");
        ASSERT_EQ(fieldAsPerlReadsIt(table, 5, "LIEFNAME"), "AAAA");
        keepRecordOver(table);
        ASSERT_EQ(recordedFiles(table), "LIEF.dbf BYNAME.ntx") << "the record must take the write for none";
        runOn(c.openedIn);
        const std::string refused = std::to_string(gen::kCorruption) + " " + std::to_string(ESTALE);
        EXPECT_EQ(openWithIndexError("LIEF", "BYNAME"), c.compared ? refused : "");
        if (c.compared)
            expectByNameBuiltAgainFinds("AAAA");
        unmount();
        if (HasFailure())
            return;
    }
}

}  // namespace
}  // namespace host::db::test
