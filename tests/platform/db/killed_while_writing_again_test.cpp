// A station killed while it writes again a unit another station left unfinished: the units that were
// finished on this machine stay as they are for whoever comes next, and another program's edit of
// their values after them stays too.

#include <gtest/gtest.h>
#include <signal.h>

#include <memory>
#include <string>

#include "platform/core/value.h"
#include "platform/db/database.h"
#include "platform/db/db_file.h"
#include "platform/db/dbf_format.h"
#include "tests/platform/db/db_test_support.h"
#include "tests/platform/db/process_test_support.h"
#include "tests/platform/db/saving_station.h"
#include "tests/platform/db/tool_edits.h"

namespace host::db::test {
namespace {

using KilledWhileWritingAgainTest = StationsTest;

// Station A saves record 10's price 1111 and closes the table (or is killed after the save); another
// program then sets that price to 2222 in place. Station B, beside it, commits record 3's price 333
// and is killed after its record reached the log and before anything reached the table. Station C
// writes B's unit again, at the last close or at its open as the first station after them, and is
// killed there after the table's mark and before B's record. The next station writes B's unit again
// and nothing else: the other program's 2222 stays, B's 333 is there, the index fits, the mark is
// cleared, and nobody is told that another program's change was written over.
TEST_F(KilledWhileWritingAgainTest, AFinishedUnitStaysAsLeftAfterAStationDiedWritingAnotherAgain) {
    struct Case {
        const char* what;
        bool aCloses;
        bool atTheLastClose;  // else at C's open
    };
    const Case cases[] = {
        {"A closed, C killed in its last close", true, true},
        {"A closed, C killed in its open", true, false},
        {"A killed, C killed in its last close", false, true},
        {"A killed, C killed in its open", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(makeTable());
        const std::string priceBefore = recordBytes(table(), 3).substr(kPreisAt, 9);
        // C, where it writes B's unit again at its last close, has the table open from the start.
        Pipe opened, closes;
        pid_t stationC = 0;
        if (c.atTheLastClose) {
            stationC = spawn([&] {
                opened.closeRead();
                closes.closeWrite();
                if (!open("SUPPLIER") || !area().addIndex(index()))
                    return false;
                opened.put('o');
                if (closes.get() != 'c')
                    return false;
                dieAtTheUnitsFirstIndexWrite();
                return db::close();
            });
            opened.closeWrite();
            closes.closeRead();
            ASSERT_EQ(opened.get(), 'o');
        }
        Pipe bOpened, bChanges;
        pid_t stationB = spawn([&] {
            bOpened.closeRead();
            bChanges.closeWrite();
            if (!open("SUPPLIER") || !area().addIndex(index()))
                return false;
            bOpened.put('o');
            WorkArea& w = area();
            if (bChanges.get() != 'c' || !w.goTo(3) || !w.lockRecord(3) ||
                !w.fieldPut("PREIS", Value(Number{333, 2})))
                return false;
            dieAtTheFirstTableWriteAfterTheLogs();
            w.commit();
            return false;
        });
        bOpened.closeWrite();
        bChanges.closeRead();
        ASSERT_EQ(bOpened.get(), 'o');
        auto a = std::make_unique<SavingStation>(thisMachineNow(), index());
        ASSERT_TRUE(a->save(10, "PREIS", "1111"));
        if (c.aCloses)
            EXPECT_EQ(a->close(), 0);
        else
            a->kill();
        changeFieldAsAnotherTool(table(), 10, kPreisAt, "  2222.00");
        bChanges.put('c');
        int status = waitForChild(stationB);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "B was not killed in its unit";
        ASSERT_EQ(recordBytes(table(), 3).substr(kPreisAt, 9), priceBefore) << "B's record reached the table";
        if (c.atTheLastClose) {
            closes.put('c');
            status = waitForChild(stationC);
        } else {
            stationC = spawn([&] {
                dieAtTheUnitsFirstIndexWrite();
                return open("SUPPLIER") && area().addIndex(index()) && db::close();
            });
            status = waitForChild(stationC);
        }
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "C was not killed writing again";
        ASSERT_NE(readFile(table())[dbf::kOffIncomplete], '\0') << "C died before it marked the table";
        ASSERT_EQ(recordBytes(table(), 3).substr(kPreisAt, 9), priceBefore) << "C wrote B's record";

        NoticeLog notices;
        ASSERT_TRUE(open("SUPPLIER") && area().addIndex(index()));
        EXPECT_EQ(area().checkOrders(), "");
        ASSERT_TRUE(area().goTo(10));
        EXPECT_EQ(shownText(area().fieldGet("PREIS")), "2222") << "A's finished unit was written again";
        ASSERT_TRUE(area().goTo(3));
        EXPECT_EQ(shownText(area().fieldGet("PREIS")), "333");
        ASSERT_TRUE(close());
        EXPECT_EQ(notices.recordsWrittenOver(), 0u);
        EXPECT_EQ(readFile(table())[dbf::kOffIncomplete], '\0');
        EXPECT_EQ(recordBytes(table(), 10).substr(kPreisAt, 9), "  2222.00");
        if (HasFailure())
            return;
    }
}

}  // namespace
}  // namespace host::db::test
