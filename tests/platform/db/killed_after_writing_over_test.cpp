// A station that writes a dead station's units again over another program's values, and is killed
// before it could tell anybody: the next station tells it, once, with the number of records the
// killed one wrote over.

#include <gtest/gtest.h>
#include <signal.h>

#include <functional>
#include <optional>
#include <string>

#include "platform/db/database.h"
#include "platform/db/db_file.h"
#include "platform/db/dbf_format.h"
#include "platform/db/unit_log.h"
#include "tests/platform/db/db_test_support.h"
#include "tests/platform/db/process_test_support.h"
#include "tests/platform/db/saving_station.h"
#include "tests/platform/db/tool_edits.h"

namespace host::db::test {
namespace {

// Kills this process at its k-th operation on a file that is no read (a write, a flush, a cut).
void dieAtOperation(int k) {
    setFaultInjector([seen = 0, k](const char* operation, const std::string&) mutable {
        if (std::string(operation) != "read" && ++seen == k)
            ::raise(SIGKILL);
        return true;
    });
}

class KilledAfterWritingOverTest : public StationsTest {
protected:
    // Station A of another machine saves the prices of records 3 and 10 and is killed: its machine
    // may have lost them, and whoever comes next writes them again.
    void aSavesAndIsKilled() {
        SavingStation a(anotherMachine("A"), index());
        ASSERT_TRUE(a.save(3, "PREIS", "333"));
        ASSERT_TRUE(a.save(10, "PREIS", "1111"));
        a.kill();
    }
    // The station that opens the table next, in a process of its own, dying as `dies` sets it up: it
    // puts a line on told, once its open returned, with how many records the notices it heard told of.
    pid_t openingStation(Pipe& told, const std::function<void()>& dies) {
        return spawn([&told, &dies, this] {
            told.closeRead();
            NoticeLog notices;
            dies();
            if (!open("SUPPLIER") || !area().addIndex(index()))
                return false;
            told.putLine(std::to_string(notices.recordsWrittenOver()));
            return db::close();
        });
    }
    std::string price(uint32_t recno) { return recordBytes(table(), recno).substr(kPreisAt, 9); }
};

// Whether the table's log holds no unit since its checkpoint: its header's base tag is the table's.
bool logEmptied(const std::string& table) {
    std::string log = readFile(UnitLog::pathFor(table));
    return log.size() >= 20 && dbf::get32(&log[16]) == dbf::get32(&readFile(table)[dbf::kOffUnitTag]);
}

// Another program sets both prices after A was killed. Station C writes A's units again as the first
// opener and is killed at its k-th operation, for every k until it has emptied the log (what is left
// of its open after that only ends it); then station D opens. Whoever wrote over the program's prices,
// between C and D the two records are told exactly once: by C where its open returned, else by D,
// also where C had written both over already.
TEST_F(KilledAfterWritingOverTest, TheRecordsAKilledStationWroteOverAreToldOnce) {
    for (int k = 1;; ++k) {
        SCOPED_TRACE("C killed at its operation " + std::to_string(k));
        ASSERT_NO_FATAL_FAILURE(makeTable());
        ASSERT_NO_FATAL_FAILURE(aSavesAndIsKilled());
        changeFieldAsAnotherTool(table(), 3, kPreisAt, "   444.00");
        changeFieldAsAnotherTool(table(), 10, kPreisAt, "  2222.00");
        Pipe told;
        pid_t c = openingStation(told, [k] { dieAtOperation(k); });
        told.closeWrite();
        std::optional<std::string> byC = told.getLine();
        int status = waitForChild(c);
        int toldByC = byC ? std::stoi(*byC) : 0;
        if (!byC && logEmptied(table()))
            return;

        NoticeLog notices;
        ASSERT_TRUE(open("SUPPLIER") && area().addIndex(index()));
        EXPECT_EQ(area().checkOrders(), "");
        ASSERT_TRUE(close());
        EXPECT_EQ(toldByC + int(notices.recordsWrittenOver()), 2)
            << "C told " << toldByC << ", D told " << notices.recordsWrittenOver();
        EXPECT_EQ(price(3), "   333.00");
        EXPECT_EQ(price(10), "  1111.00");
        EXPECT_EQ(readFile(table())[dbf::kOffIncomplete], '\0');
        ASSERT_FALSE(HasFailure());
        ASSERT_FALSE(byC) << "C's open returned before it emptied the log";
        ASSERT_TRUE(WIFSIGNALED(status)) << "C was not killed";
    }
}

}  // namespace
}  // namespace host::db::test
