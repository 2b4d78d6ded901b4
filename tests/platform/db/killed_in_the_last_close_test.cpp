// A station killed at any step of its last close: its checkpoint may have flushed the files, set the
// table's header to say the log is being emptied, or begun to empty it. Whoever opens the table next
// opens it, with every save of the stations and another program's edit after them as they were.

#include <gtest/gtest.h>
#include <signal.h>

#include <memory>
#include <string>

#include "platform/core/value.h"
#include "platform/db/database.h"
#include "platform/db/db_file.h"
#include "tests/platform/db/db_test_support.h"
#include "tests/platform/db/process_test_support.h"
#include "tests/platform/db/saving_station.h"
#include "tests/platform/db/tool_edits.h"

namespace host::db::test {
namespace {

using KilledInTheLastCloseTest = StationsTest;

// Station A saves record 10's price and is killed; station C saves record 6's price; another program
// then sets both prices in place. C closes the table last and is killed at its n-th file operation
// of that close, for every n until the close ends on its own. Each time the next open succeeds, the
// index fits, both of the other program's prices are there, nobody is told that anything was written
// over, and that open's close leaves the log closed.
TEST_F(KilledInTheLastCloseTest, TheNextOpenFindsEverySaveAndTheOtherProgramsEdit) {
    bool closedOnItsOwn = false;
    for (int step = 1; step < 100 && !closedOnItsOwn; ++step) {
        SCOPED_TRACE("killed at the close's file operation " + std::to_string(step));
        ASSERT_NO_FATAL_FAILURE(makeTable());
        Pipe said, told;
        pid_t stationC = spawn([&] {
            said.closeRead();
            told.closeWrite();
            if (!open("SUPPLIER") || !area().addIndex(index()) || told.get() != 's')
                return false;
            WorkArea& w = area();
            if (!w.goTo(6) || !w.lockRecord(6) || !w.fieldPut("PREIS", Value(Number{66, 2})) || !w.commit())
                return false;
            w.unlockAll();
            said.put('s');
            if (told.get() != 'c')
                return false;
            setFaultInjector([seen = 0, step](const char*, const std::string&) mutable {
                if (++seen == step)
                    ::raise(SIGKILL);
                return true;
            });
            return db::close();
        });
        said.closeWrite();
        told.closeRead();
        auto a = std::make_unique<SavingStation>(thisMachineNow(), index());
        ASSERT_TRUE(a->save(10, "PREIS", "1111"));
        a->kill();
        told.put('s');
        ASSERT_EQ(said.get(), 's');
        changeFieldAsAnotherTool(table(), 10, kPreisAt, "  2222.00");
        changeFieldAsAnotherTool(table(), 6, kPreisAt, "    77.00");
        told.put('c');
        int status = waitForChild(stationC);
        closedOnItsOwn = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        ASSERT_TRUE(closedOnItsOwn || (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL));

        NoticeLog notices;
        ErrorLog errors;
        setErrorHandler(errors.handler());
        bool opened = open("SUPPLIER") && area().addIndex(index());
        setErrorHandler({});
        ASSERT_TRUE(opened) << (errors.errors.empty() ? "" : errors.errors.front().description);
        EXPECT_EQ(area().checkOrders(), "");
        ASSERT_TRUE(area().goTo(10));
        EXPECT_EQ(shownText(area().fieldGet("PREIS")), "2222");
        ASSERT_TRUE(area().goTo(6));
        EXPECT_EQ(shownText(area().fieldGet("PREIS")), "77");
        ASSERT_TRUE(close());
        EXPECT_EQ(notices.recordsWrittenOver(), 0u);
        EXPECT_FALSE(logLeftAt(path("SUPPLIER.dbf-log")));
        if (HasFailure())
            return;
    }
    EXPECT_TRUE(closedOnItsOwn) << "the close took more file operations than the test tries";
}

}  // namespace
}  // namespace host::db::test
