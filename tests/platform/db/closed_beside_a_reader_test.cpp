// A station's clean close beside a user who may only read the table and holds its header byte for
// reading, past the close's wait: the station has finished every unit it wrote, and is never taken
// for one that died (its units written again over another program's later edit); the last to close
// still ends the session, so that no program that only reads is refused the table afterwards.

#include <errno.h>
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

// Station D ended without finishing what it wrote: it saved record 4 and was killed (its commit, which
// its machine may have lost, to be written again by the next station that may write), or it was killed
// in the middle of changing record 4's name while station B works on (the unit to be completed). Either
// is done under the header lock, which a reader holds for reading past the lock wait: the open ends in
// the sharing error after that one wait, not after waiting the limit again for the same lock. Once the
// reader goes, the open does what it could not.
TEST_F(ClosedBesideAReaderTest, AnOpenBesideAReaderOfTheHeaderByteWaitsTheLockWaitOnce) {
    struct Case {
        const char* what;
        bool inTheMiddle;
    };
    const Case cases[] = {
        {"D saved and was killed", false},
        {"D was killed in the middle of a change beside station B", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(makeTable());
        std::unique_ptr<SavingStation> b;
        if (c.inTheMiddle) {
            b = std::make_unique<SavingStation>(anotherMachine("B"), index());
            pid_t d = spawn([&] {
                WorkArea& a = area();
                if (!open("SUPPLIER") || !a.addIndex(index()) || !a.goTo(4) || !a.lockRecord(4) ||
                    !a.fieldPut("LIEFNAME", Value("DIED4")))
                    return false;
                dieAtTheUnitsFirstIndexWrite();
                a.commit();
                return false;
            });
            ASSERT_EQ(exitStatus(d), -1);
        } else {
            auto d = std::make_unique<SavingStation>(anotherMachine("D"), index());
            ASSERT_TRUE(d->save(4, "LIEFNAME", "SAVED4"));
            d->kill();
        }
        auto limit = setLockWaitLimit(std::chrono::milliseconds(300));
        {
            LockHolder reader(table(), O_RDONLY, F_RDLCK, dbf::kHeaderLock, 1);
            ASSERT_TRUE(reader.held);
            int waits = 0;
            setFaultInjector([&](const char* operation, const std::string& file) {
                waits += std::string(operation) == "wait" && file == table();
                return true;
            });
            ErrorLog errors;
            setErrorHandler(errors.handler());
            EXPECT_FALSE(open("SUPPLIER"));
            setErrorHandler({});
            setFaultInjector({});
            ASSERT_EQ(errors.errors.size(), 1u);
            EXPECT_EQ(errors.errors.front().genCode, gen::kSharing) << errors.errors.front().description;
            EXPECT_EQ(errors.errors.front().osCode, EAGAIN);
            EXPECT_EQ(waits, 1);
        }
        setLockWaitLimit(limit);
        EXPECT_EQ(fieldOf(4, "LIEFNAME"), c.inTheMiddle ? "DIED4" : "SAVED4");
        if (b) {
            EXPECT_EQ(b->close(), 0);
        }
        if (HasFailure())
            return;
    }
}

}  // namespace
}  // namespace host::db::test
