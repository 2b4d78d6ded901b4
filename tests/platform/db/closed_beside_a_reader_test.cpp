// A station's clean close beside a user who may only read the table and holds its header byte for
// reading, past the close's wait: the station has finished every unit it wrote, and is never taken
// for one that died (its units written again over another program's later edit); the last to close
// still ends the session, so that no program that only reads is refused the table afterwards.

#include <fcntl.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "platform/db/db_file.h"
#include "platform/db/dbf_format.h"
#include "tests/platform/db/db_test_support.h"
#include "tests/platform/db/process_test_support.h"
#include "tests/platform/db/saving_station.h"

namespace host::db::test {
namespace {

using ClosedBesideAReaderTest = StationsTest;

// Stations A and B run on two other machines. A commits record 10's price 1111 and closes while a
// reader holds the table's header byte for reading, past A's wait for it; another program then sets
// the price to 2222 in place; the reader goes, and B closes the table last. A closed: its unit is in
// the files, the other program's price stays, and B is told of nothing. Nor is anything else: B's own
// save (record 3's postcode) is there, and a station that ended without closing (A killed instead)
// still has its commit written again, and told.
TEST_F(ClosedBesideAReaderTest, AStationThatClosedWhileAReaderHeldTheHeaderByteHasNothingWrittenAgain) {
    struct Case {
        const char* what;
        bool closes;
        bool writtenAgain;
    };
    const Case cases[] = {
        {"A closes beside the reader", true, false},
        {"A is killed beside the reader", false, true},
    };
    auto limit = setLockWaitLimit(std::chrono::milliseconds(300));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(makeTable());
        auto a = std::make_unique<SavingStation>(anotherMachine("A"), index());
        auto b = std::make_unique<SavingStation>(anotherMachine("B"), index());
        ASSERT_TRUE(a->save(10, "PREIS", "1111"));
        ASSERT_TRUE(b->save(3, "PLZ", "Q3"));
        {
            LockHolder reader(table(), O_RDONLY, F_RDLCK, dbf::kHeaderLock, 1);
            ASSERT_TRUE(reader.held);
            if (c.closes)
                EXPECT_EQ(a->close(), 0);
            else
                a->kill();
        }
        changeFieldAsAnotherTool(table(), 10, kPreisAt, "  2222.00");
        EXPECT_EQ(b->close(), c.writtenAgain ? 1 : 0);
        EXPECT_EQ(fieldOf(10, "PREIS"), c.writtenAgain ? "1111" : "2222");
        EXPECT_EQ(fieldOf(3, "PLZ"), "Q3");
        if (HasFailure())
            break;
    }
    setLockWaitLimit(limit);
}

// Station A saves record 10's price 1111 and closes the table last while a reader holds the header
// byte for reading, past A's wait; beforehand station D, on another machine, saved record 4's price
// 44 and was killed, and another program set that price to 4444. A's close still ends the session:
// D's commit, which its machine may have lost, is written again and A is told of the one record; the
// log keeps no unit; and a program that only reads opens the table at once (no "ended without
// closing"), the reader still there, finding both prices.
TEST_F(ClosedBesideAReaderTest, TheLastCloseBesideAReaderEndsTheSessionForProgramsThatOnlyRead) {
    for (Machine machineOfA : {thisMachineNow(), anotherMachine("A")}) {
        SCOPED_TRACE(machineOfA.name.empty() ? "A on this machine" : "A on another machine");
        ASSERT_NO_FATAL_FAILURE(makeTable());
        auto limit = setLockWaitLimit(std::chrono::milliseconds(300));
        auto d = std::make_unique<SavingStation>(anotherMachine("D"), index());
        auto a = std::make_unique<SavingStation>(machineOfA, index());
        ASSERT_TRUE(d->save(4, "PREIS", "44"));
        d->kill();
        changeFieldAsAnotherTool(table(), 4, kPreisAt, "  4444.00");
        ASSERT_TRUE(a->save(10, "PREIS", "1111"));
        LockHolder reader(table(), O_RDONLY, F_RDLCK, dbf::kHeaderLock, 1);
        ASSERT_TRUE(reader.held);
        EXPECT_EQ(a->close(), 1);
        setLockWaitLimit(limit);
        EXPECT_FALSE(logLeftAt(path("SUPPLIER.dbf-log")));
        ErrorLog errors;
        setErrorHandler(errors.handler());
        bool opened = open("SUPPLIER", OpenOptions().setReadOnly(true)) && area().addIndex(index());
        setErrorHandler({});
        ASSERT_TRUE(opened) << (errors.errors.empty() ? "" : errors.errors.front().description);
        EXPECT_EQ(area().checkOrders(), "");
        ASSERT_TRUE(area().goTo(10));
        EXPECT_EQ(shownText(area().fieldGet("PREIS")), "1111");
        ASSERT_TRUE(area().goTo(4));
        EXPECT_EQ(shownText(area().fieldGet("PREIS")), "44");
        ASSERT_TRUE(close());
        if (HasFailure())
            return;
    }
}

}  // namespace
}  // namespace host::db::test
