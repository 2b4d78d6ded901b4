// Another program that writes back the table's header as it read it at its own open (as tools that
// rewrite the whole header when they close a table do), after a station's save and together with an
// edit of its own: the header then names a unit before the station's. A station that closed the table,
// or that was killed after its save returned, finished its unit, and the other program's edit of its
// value stays; a unit a killed station left unfinished is completed all the same.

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

class HeaderWrittenBackTest : public StationsTest {
protected:
    // The other program writes back the table's header it read.
    void writeBack(const std::string& header) {
        int fd = ::open(table().c_str(), O_WRONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(::pwrite(fd, header.data(), header.size(), 0), ssize_t(header.size()));
        ::close(fd);
    }
    std::string header() { return readFile(table()).substr(0, dbf::kHeaderSize); }
};

// How the log is met after station A was killed: station K, open all along, closes the table last (its
// checkpoint meets A's units); K is killed too and this process opens the table next (the first
// opener); or K saves record 5's price first (its unit's record goes where the header names the next
// one) and then closes.
enum class Keeper { Closes, Killed, SavesAndCloses };

const char* keeperEnd(Keeper end) {
    return end == Keeper::Closes   ? "K closes last"
           : end == Keeper::Killed ? "K killed, the table opened next"
                                   : "K saves again, then closes";
}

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


// The same edit of the other program, but A is killed after its save returned, before it closed: its
// session lock is gone and its entry stands in the log's registry. A, of this machine in this run,
// finished the unit: the 2222 stays (also as python3-dbf reads it), nobody is told, the index fits.
TEST_F(HeaderWrittenBackTest, AUnitOfAStationKilledAfterItsSaveIsNotWrittenAgain) {
    for (Keeper end : {Keeper::Closes, Keeper::Killed, Keeper::SavesAndCloses}) {
        SCOPED_TRACE(keeperEnd(end));
        ASSERT_NO_FATAL_FAILURE(makeTable());
        auto keeper = std::make_unique<SavingStation>(thisMachineNow(), index());
        auto a = std::make_unique<SavingStation>(thisMachineNow(), index());
        ASSERT_TRUE(keeper->save(2, "PREIS", "22"));
        const std::string readAtItsOpen = header();
        ASSERT_TRUE(a->save(10, "PREIS", "1111"));
        a->kill();
        setFieldAsTool(Tool::Python, table(), 10, "PREIS", "2222");
        ASSERT_NO_FATAL_FAILURE(writeBack(readAtItsOpen));
        NoticeLog notices;
        if (end == Keeper::Closes) {
            EXPECT_EQ(keeper->close(), 0);
        } else if (end == Keeper::Killed) {
            keeper->kill();
            ASSERT_TRUE(open("SUPPLIER"));
            ASSERT_TRUE(close());
        } else {
            EXPECT_TRUE(keeper->save(5, "PREIS", "555"));
            EXPECT_EQ(keeper->close(), 0);
            EXPECT_EQ(fieldOf(5, "PREIS"), "555");
        }
        EXPECT_EQ(notices.recordsWrittenOver(), 0u);
        EXPECT_FALSE(logLeftAt(path("SUPPLIER.dbf-log")));
        EXPECT_EQ(fieldAsPythonReadsIt(table(), 10, "PREIS"), "2222.0");
        EXPECT_EQ(fieldOf(10, "PREIS"), "2222");
        EXPECT_EQ(fieldOf(2, "PREIS"), "22");
        if (HasFailure())
            return;
    }
}

// A saves record 9's price 999 (or, first, does not), the other program reads the table's header, and
// A renames record 10 and is killed at that unit's first write to the index: the table holds the new
// name, the index the old key, and the table's header the unit's mark. The program sets record 9's
// price to 2222 and writes back the header it read, which takes the mark out and names the unit before
// A's. Whoever meets the log next completes A's unfinished unit: the index fits its table, the name is
// A's, as Perl's XBase reads it too; the program's 2222 stays, and nobody is told.
TEST_F(HeaderWrittenBackTest, AUnitAKilledStationLeftUnfinishedIsCompleted) {
    for (bool savedBefore : {false, true})
        for (Keeper end : {Keeper::Closes, Keeper::Killed, Keeper::SavesAndCloses}) {
            SCOPED_TRACE(keeperEnd(end));
            SCOPED_TRACE(savedBefore ? "A saved record 9 before" : "A's only unit");
            ASSERT_NO_FATAL_FAILURE(makeTable());
            auto keeper = std::make_unique<SavingStation>(thisMachineNow(), index());
            auto a = std::make_unique<SavingStation>(thisMachineNow(), index());
            ASSERT_TRUE(keeper->save(2, "PREIS", "22"));
            if (savedBefore) {
                ASSERT_TRUE(a->save(9, "PREIS", "999"));
            }
            const std::string readAtItsOpen = header();
            ASSERT_EQ(a->order("die 0"), "set");
            ASSERT_EQ(a->order("save 10 LIEFNAME ZZZ10"), "killed");
            a->kill();
            ASSERT_NE(readFile(table())[dbf::kOffIncomplete], '\0') << "A's unit left no mark";
            setFieldAsTool(Tool::Bytes, table(), 9, "PREIS", "2222");
            ASSERT_NO_FATAL_FAILURE(writeBack(readAtItsOpen));
            ASSERT_EQ(readFile(table())[dbf::kOffIncomplete], '\0');
            NoticeLog notices;
            if (end == Keeper::Closes) {
                EXPECT_EQ(keeper->close(), 0);
            } else if (end == Keeper::Killed) {
                keeper->kill();
                ASSERT_TRUE(open("SUPPLIER"));
                ASSERT_TRUE(close());
            } else {
                EXPECT_TRUE(keeper->save(5, "PREIS", "555"));
                EXPECT_EQ(keeper->close(), 0);
                EXPECT_EQ(fieldOf(5, "PREIS"), "555");
            }
            EXPECT_EQ(notices.recordsWrittenOver(), 0u);
            EXPECT_FALSE(logLeftAt(path("SUPPLIER.dbf-log")));
            EXPECT_EQ(fieldOf(10, "LIEFNAME"), "ZZZ10");
            EXPECT_EQ(fieldAsPerlReadsIt(table(), 10, "LIEFNAME"), "ZZZ10");
            EXPECT_EQ(fieldOf(9, "PREIS"), "2222");
            EXPECT_EQ(fieldOf(2, "PREIS"), "22");
            if (HasFailure())
                return;
        }
}


// A saves record 10's price 1111 and is killed at its k-th operation on a file, for every k until its
// save returns (then it is killed after it); the other program had read the table's header before the
// save, sets the price to 2222 and writes the header back; K closes last, or is killed and the table
// opened next. A unit A noted finished (killed at its header's write or after) is not written again:
// 2222 stays, nobody is told. One A did not note is completed where it was logged (1111 over the
// program's 2222, told once) or is not there (2222); either way the table is whole, as Perl's XBase
// reads it too, the index fits and no log is left.
TEST_F(HeaderWrittenBackTest, AStationKilledAtEveryWriteOfItsSaveLeavesAFinishedUnitAsItIs) {
    for (Keeper end : {Keeper::Closes, Keeper::Killed}) {
        bool saved = false;
        for (int k = 1; !saved; ++k) {
            SCOPED_TRACE(keeperEnd(end));
            SCOPED_TRACE("A killed at its operation " + std::to_string(k));
            ASSERT_NO_FATAL_FAILURE(makeTable());
            auto keeper = std::make_unique<SavingStation>(thisMachineNow(), index());
            auto a = std::make_unique<SavingStation>(thisMachineNow(), index());
            ASSERT_TRUE(keeper->save(2, "PREIS", "22"));
            const std::string readAtItsOpen = header();
            ASSERT_EQ(a->order("die " + std::to_string(k)), "set");
            const std::string answer = a->order("save 10 PREIS 1111");
            ASSERT_TRUE(answer == "saved" || answer.starts_with("killed")) << answer;
            saved = answer == "saved";
            const bool noted = saved || answer == "killed noted";
            a->kill();
            setFieldAsTool(Tool::Perl, table(), 10, "PREIS", "2222");
            ASSERT_NO_FATAL_FAILURE(writeBack(readAtItsOpen));
            NoticeLog notices;
            int told = 0;
            if (end == Keeper::Closes) {
                told = keeper->close();
            } else {
                keeper->kill();
                ASSERT_TRUE(open("SUPPLIER"));
                ASSERT_TRUE(close());
                told = int(notices.recordsWrittenOver());
            }
            EXPECT_FALSE(logLeftAt(path("SUPPLIER.dbf-log")));
            const std::string price = fieldOf(10, "PREIS");
            if (noted) {
                EXPECT_EQ(price, "2222") << "a unit A finished was written again";
                EXPECT_EQ(told, 0);
            } else {
                EXPECT_TRUE(price == "2222" || price == "1111") << price;
                EXPECT_EQ(told, price == "1111" ? 1 : 0);
            }
            EXPECT_EQ(fieldAsPerlReadsIt(table(), 10, "PREIS"), price);
            EXPECT_EQ(fieldOf(2, "PREIS"), "22");
            if (HasFailure())
                return;
        }
    }
}

}  // namespace
}  // namespace host::db::test
