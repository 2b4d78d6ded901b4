// A file system made with 128-byte inodes keeps whole seconds in its time stamps, in memory as on
// disk: ext2 and ext3, and ext4 too (as older mke2fs made small ones, and as an ext3 disk of those
// days is mounted as ext4 today), though an ext4 mount otherwise keeps multigrain times. Another
// program's write within the second of the last close's look leaves the table's change time as
// recorded: the record must count as uncertain there, and the index be compared.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/db/stale_indexes.h"
#include "tests/platform/db/db_test_support.h"
#include "tests/platform/db/loop_mount.h"
#include "tests/platform/db/perl_pack.h"
#include "tests/platform/db/tool_edits.h"

namespace host::db::test {
namespace {

namespace fs = std::filesystem;

// The data directory on a fresh file system of 128-byte inodes, loop-mounted in the scratch directory.
class WholeSecondTimesTest : public LoopMountedDataTest {
protected:
    bool mountAs(const std::string& kind) { return mountData(kind, {"-I", "128"}); }
};

// The program closes the table; Perl's XBase renames OTTO to AAAA in the same second. The next open
// that may write compares the index and refuses it (noted), rather than take it up to answer "not
// found". Tried again with fresh files until Perl's write lands within the close's second (nearly
// always the first time: the close and Perl take a few tens of milliseconds).
TEST_F(WholeSecondTimesTest, AWriteWithinTheSecondOfTheLastCloseIsFound) {
    for (const char* kind : {"ext4", "ext3", "ext2"}) {
        SCOPED_TRACE(kind);
        if (!mountAs(kind))
            GTEST_SKIP() << "cannot mount an " << kind << " image of 128-byte inodes here";
        const std::string probe = path("probe");
        writeFile(probe, "x");
        ASSERT_EQ(factsAt(probe.c_str()).changeTime % 1'000'000'000, 0)
            << "this file system keeps finer times";
        const std::string table = path("LIEF.dbf");
        bool withinTheSecond = false;
        for (int attempt = 0; attempt < 50 && !withinTheSecond; ++attempt) {
            for (const char* f :
                 {"LIEF.dbf", "BYNAME.ntx", "LIEF.dbf-log", "LIEF.dbf-stale", "LIEF.dbf-state"})
                fs::remove(path(f));
            ASSERT_NO_FATAL_FAILURE(makePackedSuppliers(supplierFields()));
            ASSERT_TRUE(close());
            const FileFacts closed = factsAt(table.c_str());
            setFieldAsPerl(table, 5, "LIEFNAME", "AAAA");
            const FileFacts written = factsAt(table.c_str());
            ASSERT_EQ(fieldAsPerlReadsIt(table, 5, "LIEFNAME"), "AAAA");
            withinTheSecond = written.changeTime == closed.changeTime && written.inode == closed.inode;
        }
        ASSERT_TRUE(withinTheSecond) << "Perl's write never landed within the second of the close";
        const std::string refused = std::to_string(gen::kCorruption) + " " + std::to_string(ESTALE);
        EXPECT_EQ(openWithIndexError("LIEF", "BYNAME"), refused);
        EXPECT_EQ(StaleIndexes::read(table), std::vector<std::string>{"BYNAME.ntx"});
        expectByNameBuiltAgainFinds("AAAA");
        unmount();
        if (HasFailure())
            return;
    }
}

}  // namespace
}  // namespace host::db::test
