// A station's clean close beside a user who may only read the table and holds its header byte for
// reading, past the close's wait: the station has finished every unit it wrote, and is never taken
// for one that died (its units written again over another program's later edit); the last to close
// still ends the session, so that no program that only reads is refused the table afterwards.

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>

#include "platform/db/db_file.h"
#include "platform/db/dbf_format.h"
#include "platform/db/ntx_format.h"
#include "tests/platform/db/db_test_support.h"
#include "tests/platform/db/process_test_support.h"
#include "tests/platform/db/saving_station.h"
#include "tests/platform/db/state_record.h"

namespace host::db::test {
namespace {

class ClosedBesideAReaderTest : public StationsTest {
protected:
    // A user who may only read holds the index's lock byte for reading, and the table's header byte
    // too where headerToo.
    struct ReaderOfIndex {
        ReaderOfIndex(const std::string& index, const std::string& table, bool headerToo)
            : onIndex(index, O_RDONLY, F_RDLCK, ntx::kLockOffset, 1) {
            if (headerToo)
                onHeader.emplace(table, O_RDONLY, F_RDLCK, dbf::kHeaderLock, 1);
        }
        bool held() const { return onIndex.held && (!onHeader || onHeader->held); }
        LockHolder onIndex;
        std::optional<LockHolder> onHeader;
    };
    struct Shown {
        uint32_t recno;
        const char* field;
        const char* text;
    };
    // The session ended: no log with units is left, and a program that only reads opens the table at
    // once, its index fitting, each record's field as given.
    void expectEndedForReaders(std::initializer_list<Shown> fields) {
        EXPECT_FALSE(logLeftAt(path("SUPPLIER.dbf-log")));
        ErrorLog errors;
        setErrorHandler(errors.handler());
        bool opened = open("SUPPLIER", OpenOptions().setReadOnly(true)) && area().addIndex(index());
        setErrorHandler({});
        ASSERT_TRUE(opened) << (errors.errors.empty() ? "" : errors.errors.front().description);
        EXPECT_EQ(area().checkOrders(), "");
        for (const Shown& f : fields) {
            ASSERT_TRUE(area().goTo(f.recno));
            EXPECT_EQ(shownText(area().fieldGet(f.field)), f.text);
        }
        ASSERT_TRUE(close());
    }
};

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
        expectEndedForReaders({{10, "PREIS", "1111"}, {4, "PREIS", "44"}});
        if (HasFailure())
            return;
    }
}

// Station A, on another machine, saves record 10's price and closes the table, the last, while a
// reader holds the header byte for reading past A's wait. Nobody else has the table open: A's close
// records the table's files, as without the reader, so that the next start takes the index without
// comparing it. Where a program that only reads has the table open (as an opener joining the session
// would, which holds the table open from before its join), nothing is recorded.
TEST_F(ClosedBesideAReaderTest, TheLastCloseBesideAReaderRecordsTheFilesWhereNobodyElseHasTheTableOpen) {
    for (bool readerOpen : {false, true}) {
        SCOPED_TRACE(readerOpen ? "a program that only reads has the table open" : "nobody else");
        ASSERT_NO_FATAL_FAILURE(makeTable());
        auto limit = setLockWaitLimit(std::chrono::milliseconds(300));
        auto a = std::make_unique<SavingStation>(anotherMachine("A"), index());
        ASSERT_TRUE(a->save(10, "PREIS", "1111"));
        if (readerOpen) {
            ASSERT_TRUE(open("SUPPLIER", OpenOptions().setReadOnly(true)));
        }
        {
            LockHolder reader(table(), O_RDONLY, F_RDLCK, dbf::kHeaderLock, 1);
            ASSERT_TRUE(reader.held);
            EXPECT_EQ(a->close(), 0);
        }
        setLockWaitLimit(limit);
        closeAll();
        EXPECT_EQ(recordedFiles(table()), readerOpen ? "" : "SUPPLIER.dbf BYNAME.ntx");
        expectEndedForReaders({{10, "PREIS", "1111"}});
        if (HasFailure())
            return;
    }
}

// Stations A (this process, this machine) and B (another machine) save a record each and close at the
// same instant while a reader holds the header byte for reading past their waits: B closes while A is
// in the middle of its close, both under the lock held for reading, each finding the other's session
// lock at first. One of them is still the last: the log keeps no unit, and a program that only reads
// opens the table at once, finding both saves.
TEST_F(ClosedBesideAReaderTest, TwoClosingAtOnceBesideAReaderStillEndTheSession) {
    ASSERT_NO_FATAL_FAILURE(makeTable());
    auto limit = setLockWaitLimit(std::chrono::milliseconds(300));
    auto b = std::make_unique<SavingStation>(anotherMachine("B"), index());
    ASSERT_TRUE(open("SUPPLIER") && area().addIndex(index()));
    WorkArea& a = area();
    ASSERT_TRUE(a.goTo(10) && a.lockRecord(10) && a.fieldPut("PREIS", Value(Number{1111, 2})) && a.commit());
    a.unlockAll();
    ASSERT_TRUE(b->save(3, "PLZ", "Q3"));
    {
        LockHolder reader(table(), O_RDONLY, F_RDLCK, dbf::kHeaderLock, 1);
        ASSERT_TRUE(reader.held);
        // B closes once A writes its log in its close, under the lock held for reading.
        int bClosed = -2;
        setFaultInjector([&](const char* operation, const std::string& file) {
            if (bClosed == -2 && std::string(operation) == "write" && file == path("SUPPLIER.dbf-log"))
                bClosed = b->close();
            return true;
        });
        EXPECT_TRUE(close());
        setFaultInjector({});
        EXPECT_EQ(bClosed, 0);
    }
    setLockWaitLimit(limit);
    expectEndedForReaders({{10, "PREIS", "1111"}, {3, "PLZ", "Q3"}});
}

// The same two closing at once, A now on another machine too and in a process of its own, killed at
// the first flush of its checkpoint as the last: its machine may have gone down with it, its save in
// that machine's cache, and its entry stands in the log's registry as a last close's does until that
// checkpoint ends. The next open writes A's commit again over another program's price, and says so.
TEST_F(ClosedBesideAReaderTest, TheLastOfTwoClosingAtOnceKilledInItsCheckpointHasItsUnitWrittenAgain) {
    ASSERT_NO_FATAL_FAILURE(makeTable());
    auto limit = setLockWaitLimit(std::chrono::milliseconds(300));
    auto b = std::make_unique<SavingStation>(anotherMachine("B"), index());
    Pipe said, told;
    pid_t a = spawn([&] {
        said.closeRead();
        told.closeWrite();
        runOn(anotherMachine("A"));
        WorkArea& w = area();
        if (!open("SUPPLIER") || !w.addIndex(index()) || !w.goTo(10) || !w.lockRecord(10) ||
            !w.fieldPut("PREIS", Value(Number{1111, 2})) || !w.commit())
            return false;
        w.unlockAll();
        said.put('s');
        if (told.get() != 'c')
            return false;
        // B closes once A writes its log in its close; A is killed at the flush after that.
        setFaultInjector([&, left = false](const char* operation, const std::string& file) mutable {
            if (!left && std::string(operation) == "write" && file.ends_with("-log")) {
                left = true;
                said.put('l');
                return told.get() == 'g';
            }
            if (left && std::string(operation) == "sync")
                ::raise(SIGKILL);
            return true;
        });
        return db::close();
    });
    said.closeWrite();
    told.closeRead();
    ASSERT_EQ(said.get(), 's');
    ASSERT_TRUE(b->save(3, "PLZ", "Q3"));
    {
        LockHolder reader(table(), O_RDONLY, F_RDLCK, dbf::kHeaderLock, 1);
        ASSERT_TRUE(reader.held);
        told.put('c');
        ASSERT_EQ(said.get(), 'l');
        EXPECT_EQ(b->close(), 0);
        told.put('g');
        int status = waitForChild(a);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    }
    setLockWaitLimit(limit);
    changeFieldAsAnotherTool(table(), 10, kPreisAt, "  2222.00");
    NoticeLog notices;
    EXPECT_EQ(fieldOf(10, "PREIS"), "1111");
    EXPECT_EQ(notices.recordsWrittenOver(), 1u);
    expectEndedForReaders({{10, "PREIS", "1111"}, {3, "PLZ", "Q3"}});
}

// Station D, on another machine, changed record 4's name and was killed; station A, on another machine
// too, saved record 10's price and closes the table, the last, while a reader holds the index's lock
// byte for reading (and, in one case, the table's header byte too): A's close cannot write D's change
// again into the index. A closed all the same: its entry goes out of the log's registry, so that the
// next open, which writes D's change again, does not take A for a station that died and write its
// price again over another program's edit made since.
TEST_F(ClosedBesideAReaderTest, ALastCloseKeptFromTheIndexByAReaderHasNothingOfItsOwnWrittenAgain) {
    for (bool headerToo : {false, true}) {
        SCOPED_TRACE(headerToo ? "the reader holds the header byte too" : "the reader holds the index's byte");
        ASSERT_NO_FATAL_FAILURE(makeTable());
        auto limit = setLockWaitLimit(std::chrono::milliseconds(300));
        auto a = std::make_unique<SavingStation>(anotherMachine("A"), index());
        auto d = std::make_unique<SavingStation>(anotherMachine("D"), index());
        ASSERT_TRUE(d->save(4, "LIEFNAME", "DIED4"));
        d->kill();
        ASSERT_TRUE(a->save(10, "PREIS", "1111"));
        {
            ReaderOfIndex reader(index(), table(), headerToo);
            ASSERT_TRUE(reader.held());
            a->order("close");
            a->kill();
        }
        setLockWaitLimit(limit);
        changeFieldAsAnotherTool(table(), 10, kPreisAt, "  2222.00");
        NoticeLog notices;
        EXPECT_EQ(fieldOf(10, "PREIS"), "2222");
        EXPECT_EQ(fieldOf(4, "LIEFNAME"), "DIED4");
        EXPECT_EQ(notices.recordsWrittenOver(), 0u);
        if (HasFailure())
            return;
    }
}

// The same close as above, station A in this process: beside a reader of the index's lock byte alone,
// or of the table's header byte too, it ends in the sharing error after one lock wait, not after the
// whole wait for the header byte and then the whole wait again for the index's. Once the reader goes,
// the next open writes D's change again.
TEST_F(ClosedBesideAReaderTest, ALastCloseBesideAReaderOfTheHeaderAndTheIndexWaitsTheLockWaitOnce) {
    for (bool headerToo : {false, true}) {
        SCOPED_TRACE(headerToo ? "the reader holds the header byte too" : "the reader holds the index's byte");
        ASSERT_NO_FATAL_FAILURE(makeTable());
        auto limit = setLockWaitLimit(std::chrono::milliseconds(300));
        auto d = std::make_unique<SavingStation>(anotherMachine("D"), index());
        runOn(anotherMachine("A"));
        ASSERT_TRUE(open("SUPPLIER") && area().addIndex(index()));
        ASSERT_TRUE(d->save(4, "LIEFNAME", "DIED4"));
        d->kill();
        WorkArea& a = area();
        ASSERT_TRUE(a.goTo(10) && a.lockRecord(10) && a.fieldPut("PREIS", Value(Number{1111, 2})) && a.commit());
        a.unlockAll();
        {
            ReaderOfIndex reader(index(), table(), headerToo);
            ASSERT_TRUE(reader.held());
            int waits = 0;
            setFaultInjector([&](const char* operation, const std::string&) {
                waits += std::string(operation) == "wait";
                return true;
            });
            ErrorLog errors;
            setErrorHandler(errors.handler());
            EXPECT_FALSE(close());
            setErrorHandler({});
            setFaultInjector({});
            ASSERT_EQ(errors.errors.size(), 1u);
            EXPECT_EQ(errors.errors.front().genCode, gen::kSharing) << errors.errors.front().description;
            EXPECT_EQ(errors.errors.front().osCode, EAGAIN);
            EXPECT_EQ(waits, 1);
        }
        closeAll();
        setLockWaitLimit(limit);
        runOn(thisMachineNow());
        EXPECT_EQ(fieldOf(4, "LIEFNAME"), "DIED4");
        EXPECT_EQ(fieldOf(10, "PREIS"), "1111");
        if (HasFailure())
            return;
    }
}

// A station without a session lock (a reader holds the whole span of the session locks) saves record
// 10's price and closes, the only one, while readers hold the header byte and the replay byte for
// reading: a reader's lock on the replay byte, by which two closing at once beside such a reader tell
// the last, decides nothing, and the close still ends the session.
TEST_F(ClosedBesideAReaderTest, ALastCloseWithoutASessionLockBesideReadersOfHeaderAndReplayBytesEndsTheSession) {
    ASSERT_NO_FATAL_FAILURE(makeTable());
    auto limit = setLockWaitLimit(std::chrono::milliseconds(300));
    LockHolder span(table(), O_RDONLY, F_RDLCK, dbf::kSessionLocks, dbf::kSessionLockSpan);
    ASSERT_TRUE(span.held);
    auto a = std::make_unique<SavingStation>(thisMachineNow(), index());
    ASSERT_TRUE(a->save(10, "PREIS", "1111"));
    LockHolder header(table(), O_RDONLY, F_RDLCK, dbf::kHeaderLock, 1);
    LockHolder replay(table(), O_RDONLY, F_RDLCK, dbf::kReplayLock, 1);
    ASSERT_TRUE(header.held && replay.held);
    EXPECT_EQ(a->close(), 0);
    setLockWaitLimit(limit);
    expectEndedForReaders({{10, "PREIS", "1111"}});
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

// Station A, on another machine, saved record 10's price 1111, so that a log with its unit lies beside
// the table when this station begins to open it, while a reader holds the header byte for reading.
// A closes the table, the last, as this station begins its wait for the header lock: its close keeps
// the log, holding nothing. This station's join goes on after its wait, and its open writes nothing
// again, so it needs the lock no more: it opens, and saves.
TEST_F(ClosedBesideAReaderTest, AnOpenMeetingTheLastCloseBesideAReaderOpens) {
    ASSERT_NO_FATAL_FAILURE(makeTable());
    auto limit = setLockWaitLimit(std::chrono::milliseconds(300));
    auto a = std::make_unique<SavingStation>(anotherMachine("A"), index());
    ASSERT_TRUE(a->save(10, "PREIS", "1111"));
    {
        LockHolder reader(table(), O_RDONLY, F_RDLCK, dbf::kHeaderLock, 1);
        ASSERT_TRUE(reader.held);
        int aTold = -1;
        setFaultInjector([&](const char* operation, const std::string& file) {
            if (aTold == -1 && std::string(operation) == "wait" && file == table())
                aTold = a->close();
            return true;
        });
        ErrorLog errors;
        setErrorHandler(errors.handler());
        bool opened = open("SUPPLIER") && area().addIndex(index());
        setErrorHandler({});
        setFaultInjector({});
        EXPECT_EQ(aTold, 0);
        ASSERT_TRUE(opened) << (errors.errors.empty() ? "" : errors.errors.front().description);
        setLockWaitLimit(limit);
    }
    WorkArea& e = area();
    ASSERT_TRUE(e.goTo(3) && e.lockRecord(3) && e.fieldPut("PLZ", Value("E3")) && e.commit());
    e.unlockAll();
    NoticeLog notices;
    ASSERT_TRUE(close());
    EXPECT_EQ(notices.recordsWrittenOver(), 0u);
    expectEndedForReaders({{10, "PREIS", "1111"}, {3, "PLZ", "E3"}});
}

}  // namespace
}  // namespace host::db::test
