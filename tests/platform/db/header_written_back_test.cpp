// Another program that writes back the table's header as it read it at its own open (as tools that
// rewrite the whole header when they close a table do), after a station's save and together with an
// edit of its own: the header then names a unit before the station's. A station that closed the table
// finished its unit, and the other program's edit of its value stays.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "platform/db/database.h"
#include "platform/db/dbf_format.h"
#include "tests/platform/db/db_test_support.h"
#include "tests/platform/db/saving_station.h"
#include "tests/platform/db/tool_edits.h"

namespace host::db::test {
namespace {

using HeaderWrittenBackTest = StationsTest;

// Station K saves record 2's price; the other program reads the table's header; station A saves
// record 10's price 1111. The other program then sets that price to 2222 and writes back the header
// it read. A closes the table and K closes it last, or K is killed and the table opened next; or K
// closes and A closes it last. The 2222 stays, nobody is told that anything was written over, the
// index fits, no log is left.
TEST_F(HeaderWrittenBackTest, AUnitOfAStationAliveOrThatClosedIsNotTakenForUnfinished) {
    enum class End { KeeperCloses, KeeperKilled, ACloses };
    for (End end : {End::KeeperCloses, End::KeeperKilled, End::ACloses}) {
        SCOPED_TRACE(end == End::KeeperCloses   ? "A closes, K closes last"
                     : end == End::KeeperKilled ? "A closes, K killed, the table opened next"
                                                : "K closes, A closes last");
        ASSERT_NO_FATAL_FAILURE(makeTable());
        auto keeper = std::make_unique<SavingStation>(thisMachineNow(), index());
        auto a = std::make_unique<SavingStation>(thisMachineNow(), index());
        ASSERT_TRUE(keeper->save(2, "PREIS", "22"));
        const std::string readAtItsOpen = readFile(table()).substr(0, dbf::kHeaderSize);
        ASSERT_TRUE(a->save(10, "PREIS", "1111"));
        if (end != End::ACloses) {
            EXPECT_EQ(a->close(), 0);
        }
        changeFieldAsAnotherTool(table(), 10, kPreisAt, "  2222.00");
        int fd = ::open(table().c_str(), O_WRONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(::pwrite(fd, readAtItsOpen.data(), readAtItsOpen.size(), 0), ssize_t(readAtItsOpen.size()));
        ::close(fd);
        NoticeLog notices;
        if (end == End::KeeperCloses) {
            EXPECT_EQ(keeper->close(), 0);
        } else if (end == End::KeeperKilled) {
            keeper->kill();
            ASSERT_TRUE(open("SUPPLIER"));
            ASSERT_TRUE(close());
        } else {
            EXPECT_EQ(keeper->close(), 0);
            EXPECT_EQ(a->close(), 0);
        }
        EXPECT_EQ(notices.recordsWrittenOver(), 0u);
        EXPECT_FALSE(logLeftAt(path("SUPPLIER.dbf-log")));
        EXPECT_EQ(recordBytes(table(), 10).substr(kPreisAt, 9), "  2222.00");
        EXPECT_EQ(recordBytes(table(), 2).substr(kPreisAt, 9), "    22.00");
        EXPECT_EQ(fieldOf(10, "PREIS"), "2222");
        if (HasFailure())
            return;
    }
}

}  // namespace
}  // namespace host::db::test
