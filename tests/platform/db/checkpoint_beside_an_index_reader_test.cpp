// A commit whose log is due for its checkpoint while a program that only reads holds the index's lock
// byte past the wait, and a station that died left units the checkpoint must write again into that
// index first: the commit is in the table, and is told so; the checkpoint is left to the next unit or
// the close, and whatever it wrote before it stopped leaves the table and its index sound.

#include <fcntl.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "platform/db/ntx_format.h"
#include "tests/platform/db/db_test_support.h"
#include "tests/platform/db/process_test_support.h"
#include "tests/platform/db/saving_station.h"

namespace host::db::test {
namespace {

using CheckpointBesideAnIndexReaderTest = StationsTest;

// K (another machine) stays open throughout and closes last; D (a third) renames supplier 4 and is
// killed, its unit in the log alone. While a reader holds BYNAME's lock byte for reading past the
// wait, this station, whose log asks for a checkpoint at once, commits record 10's price (no key: the
// unit itself needs no lock of the index; a new record's key does, and its append is refused whole).
// The commit answers true and the engine tells no error; the log keeps D's unit; once the reader is
// gone, the next commit makes the checkpoint, and the last close leaves the table with every change
// (the price, D's name, the next commit's postcode), its index fitting it, and no log with units.
TEST_F(CheckpointBesideAnIndexReaderTest, ACommitIsToldDoneAndItsCheckpointLeftToTheNext) {
    auto limit = setLockWaitLimit(std::chrono::milliseconds(200));
    ASSERT_NO_FATAL_FAILURE(makeTable());
    auto keeper = std::make_unique<SavingStation>(anotherMachine("K"), index());
    ASSERT_TRUE(open("SUPPLIER") && area().addIndex(index()));
    auto d = std::make_unique<SavingStation>(anotherMachine("D"), index());
    ASSERT_TRUE(d->save(4, "LIEFNAME", "DIED4"));
    d->kill();
    const std::string saltBefore = logSalt();
    uint64_t size = setLogCheckpointSize(1);
    WorkArea& w = area();
    {
        LockHolder reader(index(), O_RDONLY, F_RDLCK, ntx::kLockOffset, 1);
        ASSERT_TRUE(reader.held);
        ErrorLog errors;
        setErrorHandler(errors.handler());
        EXPECT_TRUE(w.goTo(10) && w.lockRecord(10) && w.fieldPut("PREIS", Value(Number{1111, 2})) &&
                    w.commit());
        w.unlockAll();
        setErrorHandler({});
        for (const Error& e : errors.errors)
            ADD_FAILURE() << e.genCode << " " << e.description;
        EXPECT_EQ(shownText(w.fieldGet("PREIS")), "1111");
        EXPECT_EQ(logSalt(), saltBefore) << "the log was emptied without D's unit written again";
    }
    EXPECT_TRUE(w.goTo(3) && w.lockRecord(3) && w.fieldPut("PLZ", "Q3") && w.commit());
    w.unlockAll();
    setLogCheckpointSize(size);
    EXPECT_NE(logSalt(), saltBefore) << "the next commit makes the checkpoint";
    closeAll();
    EXPECT_EQ(keeper->close(), 0);
    EXPECT_FALSE(logLeftAt(path("SUPPLIER.dbf-log")));
    EXPECT_EQ(fieldOf(4, "LIEFNAME"), "DIED4");
    EXPECT_EQ(fieldOf(10, "PREIS"), "1111");
    EXPECT_EQ(fieldOf(3, "PLZ"), "Q3");
    ASSERT_TRUE(open("SUPPLIER") && area().addIndex(index()));
    EXPECT_EQ(area().lastRec(), 10u);
    EXPECT_EQ(area().checkOrders(), "");
    closeAll();
    setLockWaitLimit(limit);
}

// As above, the committing station on machine A instead, killed at every step of its commit from the
// unit's log record on: the unit's own writes, the checkpoint's note and mark, its wait for the reader's
// lock, and what follows until the commit answers. Whatever step it died at, K's last close leaves D's name
// in, the price as A left it (1111 where A was told its commit went in), the index fitting the table and no
// log with units.
TEST_F(CheckpointBesideAnIndexReaderTest,
       AStationKilledAtEveryStepOfACommitWhoseCheckpointWaitsLeavesItSound) {
    auto limit = setLockWaitLimit(std::chrono::milliseconds(200));
    bool answered = false;
    for (int step = 1; step < 80 && !answered; ++step) {
        SCOPED_TRACE(step);
        ASSERT_NO_FATAL_FAILURE(makeTable());
        auto keeper = std::make_unique<SavingStation>(anotherMachine("K"), index());
        Pipe said, told;
        pid_t a = spawn([&] {
            said.closeRead();
            told.closeWrite();
            runOn(anotherMachine("A"));
            setLogCheckpointSize(1);
            if (!open("SUPPLIER") || !area().addIndex(index()))
                return false;
            said.put('o');
            if (told.get() != 'c')
                return false;
            setFaultInjector(
                [logged = false, seen = 0, step](const char* operation, const std::string& file) mutable {
                    logged = logged || (std::string(operation) == "write" && file.ends_with("-log"));
                    if (logged && ++seen == step)
                        ::raise(SIGKILL);
                    return true;
                });
            // Told as a failure of the commit, not as an exception that ends the station unanswered.
            ErrorLog errors;
            setErrorHandler(errors.handler());
            WorkArea& w = area();
            bool saved =
                w.goTo(10) && w.lockRecord(10) && w.fieldPut("PREIS", Value(Number{1111, 2})) && w.commit();
            setFaultInjector({});
            said.put(saved ? 's' : 'f');
            ::raise(SIGKILL);
            return false;
        });
        said.closeWrite();
        told.closeRead();
        ASSERT_EQ(said.get(), 'o');
        auto d = std::make_unique<SavingStation>(anotherMachine("D"), index());
        ASSERT_TRUE(d->save(4, "LIEFNAME", "DIED4"));
        d->kill();
        char answer = 0;
        {
            LockHolder reader(index(), O_RDONLY, F_RDLCK, ntx::kLockOffset, 1);
            ASSERT_TRUE(reader.held);
            told.put('c');
            answer = said.get();
            waitForChild(a);
        }
        answered = answer != 0;
        EXPECT_NE(answer, 'f') << "a commit refused for its checkpoint";
        EXPECT_EQ(keeper->close(), 0);
        EXPECT_FALSE(logLeftAt(path("SUPPLIER.dbf-log")));
        EXPECT_EQ(fieldOf(4, "LIEFNAME"), "DIED4");
        std::string price = fieldOf(10, "PREIS");
        if (answer == 's')
            EXPECT_EQ(price, "1111");
        else
            EXPECT_TRUE(price == "1111" || price == "0") << price;
        if (HasFailure())
            break;
    }
    EXPECT_TRUE(answered) << "the commit never ran to its end";
    setLockWaitLimit(limit);
}

}  // namespace
}  // namespace host::db::test
