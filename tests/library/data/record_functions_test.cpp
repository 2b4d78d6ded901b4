#include "library/data/record_functions.h"

#include <gtest/gtest.h>

#include <functional>

#include "library/base/messages.h"
#include "tests/library/data/data_test_support.h"

namespace {

using data_test::DataTest;
using data_test::LockHolder;
using data_test::NotifyProbe;
using data_test::recordLock;
using data_test::rewriteIndexInPlace;
using host::Value;

std::string msg(int n) {
    return GETRESMSG(n).text();
}

class RecordLockTest : public DataTest {
protected:
    void SetUp() override {
        DataTest::SetUp();
        makeSuppliers({"Adler", "Bauer", "Conrad"});
        probe_ = std::make_shared<NotifyProbe>();
        host::db::area().registerClient(probe_);
    }
    // No notification reached the registered client, and every suspension was resumed.
    void expectBracketClosed() {
        EXPECT_TRUE(probe_->codes.empty());
        EXPECT_FALSE(host::db::area().notificationsSuspended());
    }
    // Moves the test itself makes are not the functions' notifications.
    void moveTo(uint32_t recno) {
        host::db::area().goTo(recno);
        probe_->codes.clear();
    }
    std::shared_ptr<NotifyProbe> probe_;
};

TEST_F(RecordLockTest, LocksAFreeRecordAtOnceAndKeepsIt) {
    moveTo(2);
    EXPECT_TRUE(DBRECLOCK());
    EXPECT_TRUE(ISRECLOCKED());
    EXPECT_TRUE(ISRECLOCKED(2));
    EXPECT_FALSE(ISRECLOCKED(1));
    EXPECT_EQ(pausedSeconds(), 0);
    EXPECT_TRUE(boxes.empty());
    expectBracketClosed();

    // The lock is real: another holder in this process is refused.
    int other = secondArea();
    EXPECT_FALSE(host::db::area(other).lockRecord(2));
}

TEST_F(RecordLockTest, AlreadyLockedRecordAnswersWithoutAttemptOrBracket) {
    host::db::area().lockRecord(1);
    host::db::area().suspendNotifications();  // a record cycle's bracket around the call
    EXPECT_TRUE(DBRECLOCK(1));
    host::db::area().resumeNotifications();
    EXPECT_FALSE(host::db::area().notificationsSuspended());
    EXPECT_EQ(pausedSeconds(), 0);
}

// Another work area holds record 2 for the whole call.
struct HeldCase {
    const char* label;
    Value wait;
    int pauses;
};

TEST_F(RecordLockTest, RecordHeldElsewhereIsRetriedAsTheWaitCountSays) {
    const HeldCase cases[] = {
        {"wait 10: 12 attempts, 11 pauses", 10, 11},
        {"wait 1: 3 attempts, 2 pauses", 1, 2},
        {"wait -1: one attempt", -1, 0},
        {"wait as text counts as 0, which asks after 12 silent attempts", "x", 11},
    };
    int other = secondArea();
    ASSERT_TRUE(host::db::area(other).lockRecord(2));
    for (const HeldCase& c : cases) {
        SCOPED_TRACE(c.label);
        boxes.clear();
        answers = {data_box::kNo};  // only the unbounded wait asks; its No gives up
        pausedSeconds();
        EXPECT_FALSE(DBRECLOCK(2, c.wait));
        EXPECT_EQ(pausedSeconds(), c.pauses);
        ASSERT_FALSE(boxes.empty());
        EXPECT_EQ(boxes.back().text, msg(7));
        EXPECT_EQ(boxes.back().title, msg(8));
        EXPECT_EQ(boxes.back().icon, data_box::kIconExclamation);
        EXPECT_FALSE(ISRECLOCKED(2));
        expectBracketClosed();
    }
}

// A position that holds no record (the new-record position, a number beyond the table) can never be
// locked: the user is told once, without the pauses or the question of a record another station
// holds, whatever the wait count.
TEST_F(RecordLockTest, APositionWithoutARecordIsRefusedAtOnce) {
    struct Case {
        const char* label;
        Value recno;
        Value wait;
        Value ask;
    } const cases[] = {
        {"the end position, waiting without limit", Value(), Value(), Value()},
        {"the end position, wait 10", Value(), 10, Value()},
        {"the end position, asking", Value(), Value(), true},
        {"beyond the table", 9, Value(), Value()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        moveTo(0);
        boxes.clear();
        answers = {data_box::kYes, data_box::kNo};
        pausedSeconds();
        EXPECT_FALSE(DBRECLOCK(c.recno, c.wait, c.ask));
        EXPECT_EQ(pausedSeconds(), 0);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, msg(7));
        EXPECT_TRUE(host::db::area().lockedRecords().empty());
        expectBracketClosed();
    }
    // A record appended by another station since this area counted the records is one to lock.
    int other = secondArea();
    ASSERT_TRUE(host::db::area(other).appendBlank());
    host::db::area(other).commit();
    host::db::area(other).unlockAll();
    boxes.clear();
    EXPECT_TRUE(DBRECLOCK(4, -1));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(RecordLockTest, UnboundedWaitAsksAfterTheSilentAttemptsAndGoesOnAfterYes) {
    int other = secondArea();
    ASSERT_TRUE(host::db::area(other).lockRecord(2));
    // Yes twice, then No: 12 silent attempts, then three questions with a pause after each Yes.
    answers = {data_box::kYes, data_box::kYes, data_box::kNo};
    EXPECT_FALSE(DBRECLOCK(2));
    EXPECT_EQ(pausedSeconds(), 11 + 2);
    ASSERT_EQ(boxes.size(), 4u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(boxes[size_t(i)].text, msg(11));
        EXPECT_EQ(boxes[size_t(i)].style, data_box::kStyleYesNo);
        EXPECT_EQ(boxes[size_t(i)].icon, data_box::kIconQuestion);
    }
    EXPECT_EQ(boxes[3].text, msg(7));
    expectBracketClosed();
}

TEST_F(RecordLockTest, UnboundedWaitSucceedsOnceTheHolderLetsGo) {
    int other = secondArea();
    ASSERT_TRUE(host::db::area(other).lockRecord(2));
    // The other holder releases while the user is asked the first time.
    DataMessages recording = SetDataMessages({});
    SetDataMessages(
        {[&](const Value& owner, const std::string& text, const std::string& title, int style, int icon) {
             host::db::area(other).unlockAll();
             return recording.confirm(owner, text, title, style, icon);
         },
         recording.status});
    EXPECT_TRUE(DBRECLOCK(2));
    EXPECT_TRUE(ISRECLOCKED(2));
    ASSERT_EQ(boxes.size(), 1u);  // the question only, no failure box
    EXPECT_EQ(boxes[0].text, msg(11));
    SetDataMessages(recording);
}

TEST_F(RecordLockTest, AskingWaitsAfterEachYesAndGivesUpAfterNo) {
    int other = secondArea();
    ASSERT_TRUE(host::db::area(other).lockRecord(2));
    answers = {data_box::kYes, data_box::kNo};
    EXPECT_FALSE(DBRECLOCK(2, 10, true));
    EXPECT_EQ(pausedSeconds(), 1);
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].text, msg(11));
    EXPECT_EQ(boxes[0].title, msg(8));
    EXPECT_EQ(boxes[2].text, msg(7));
    expectBracketClosed();
}

TEST_F(RecordLockTest, LockHeldByAnotherProcessIsRefused) {
    moveTo(3);
    LockHolder other(recordLock("LIEF", 3));
    ASSERT_TRUE(other.holding());
    EXPECT_FALSE(DBRECLOCK({}, 1));
    EXPECT_EQ(pausedSeconds(), 2);
    other.release();
    EXPECT_TRUE(DBRECLOCK({}, -1));
}

class RecordChangeTest : public RecordLockTest {};

TEST_F(RecordChangeTest, AppendLeavesANewLockedUncommittedRecord) {
    EXPECT_TRUE(DBRECAPPEND());
    host::db::WorkArea& area = host::db::area();
    EXPECT_EQ(area.recno(), 4u);
    EXPECT_TRUE(ISRECLOCKED(4));
    expectBracketClosed();
}

TEST_F(RecordChangeTest, AppendQuestionNoChangesNothing) {
    answers = {data_box::kNo};
    EXPECT_FALSE(DBRECAPPEND(true));
    EXPECT_EQ(host::db::area().lastRec(), 3u);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, msg(5));
    EXPECT_EQ(boxes[0].title, msg(6));
}

TEST_F(RecordChangeTest, ReleaseFlagReachesTheEngine) {
    host::db::area().lockRecord(1);
    EXPECT_TRUE(DBRECAPPEND(false, false));
    EXPECT_TRUE(ISRECLOCKED(1));
    EXPECT_TRUE(DBRECAPPEND());  // omitted: the engine's default releases the others
    EXPECT_FALSE(ISRECLOCKED(1));
}

TEST_F(RecordChangeTest, FailedAppendIsReportedAsFailure) {
    host::db::test::ErrorLog log;
    host::setErrorHandler(log.handler());
    host::db::select(9);  // an area with no table: the engine refuses the append
    EXPECT_FALSE(DBRECAPPEND());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, msg(7));
    EXPECT_FALSE(host::db::area().notificationsSuspended());
}

// Where the engine refuses the append for an error of its own, the error handler has told the user
// why: a failure box blaming a lock would be a second box, and untrue.
TEST_F(RecordChangeTest, AnAppendTheEngineRefusedForAnErrorItToldShowsNoLockBox) {
    struct Case {
        const char* label;
        std::function<void()> refuse;
    };
    const Case cases[] = {
        {"a table opened read-only",
         [&] {
             host::db::selectFree();
             ASSERT_TRUE(host::db::open("LIEF", host::db::OpenOptions().setNewArea(false).setReadOnly(true)));
         }},
        {"an index another tool wrote over in place",
         [&] {
             ASSERT_TRUE(host::db::area().createIndex(path("LIEFNAME"), "LIEFNAME", "LIEFNAME"));
             rewriteIndexInPlace(path("LIEFNAME.ntx"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        host::db::closeAll();
        host::db::select(1);
        ASSERT_TRUE(host::db::open("LIEF", host::db::OpenOptions().setNewArea(false)));
        c.refuse();
        boxes.clear();
        data_test::ErrorsNoted noted;
        EXPECT_FALSE(DBRECAPPEND());
        EXPECT_FALSE(DBRECAPPENDDATA("LIEFNAME", Value("Dorn")));
        EXPECT_EQ(noted.errors.size(), 2u);
        EXPECT_TRUE(boxes.empty()) << boxes[0].text;
        EXPECT_EQ(host::db::area().lastRec(), 3u);
        EXPECT_FALSE(host::db::area().notificationsSuspended());
    }
}

// The file lock for an append is retried for a while against another station's save; an error of the
// file is met again at each attempt: the loop ends at the first, which the handler told.
TEST_F(RecordChangeTest, TheFileLockForAnAppendEndsAtAnErrorItTold) {
    host::db::WorkArea& area = host::db::area();
    ASSERT_TRUE(area.createIndex(path("LIEFNAME"), "LIEFNAME", "LIEFNAME"));
    area.goTo(1);
    ASSERT_TRUE(area.lockRecord(1));
    ASSERT_TRUE(area.fieldPut("LIEFNAME", Value("Zander")));
    rewriteIndexInPlace(path("LIEFNAME.ntx"));
    data_test::ErrorsNoted noted;
    EXPECT_FALSE(lockFileForAppend());
    EXPECT_EQ(noted.errors.size(), 1u);
    EXPECT_TRUE(boxes.empty()) << boxes[0].text;
}

// A delete the engine refused (the error told by the handler) deleted nothing: answered true, the
// record dialog would move on as if the record were gone, and the after-delete callable would remove
// what belongs to a record that still stands.
TEST_F(RecordChangeTest, ADeleteTheEngineRefusedAnswersFalseAndRunsNoAfterDeleteCallable) {
    host::db::selectFree();
    ASSERT_TRUE(host::db::open("LIEF", host::db::OpenOptions().setNewArea(false).setReadOnly(true)));
    host::db::WorkArea& area = host::db::area();
    area.goTo(2);
    data_test::ErrorsNoted noted;
    bool called = false;
    EXPECT_FALSE(DBRECDELETE(false, 0, host::Block([&](const host::Args&) {
                                 called = true;
                                 return Value();
                             })));
    EXPECT_EQ(noted.errors.size(), 1u);
    EXPECT_FALSE(called);
    EXPECT_TRUE(boxes.empty()) << boxes[0].text;
    EXPECT_FALSE(area.isDeleted());
    EXPECT_FALSE(ISRECLOCKED(2));
    EXPECT_FALSE(area.notificationsSuspended());
    Value neighbour;
    EXPECT_FALSE(DBRECDELETEEX(neighbour));
    EXPECT_FALSE(area.isDeleted());
}

TEST_F(RecordChangeTest, DeleteMakesOneAttemptByDefaultAndReleasesTheLock) {
    moveTo(2);
    EXPECT_TRUE(DBRECDELETE());
    EXPECT_TRUE(host::db::area().isDeleted());
    EXPECT_FALSE(ISRECLOCKED(2));
    expectBracketClosed();

    // A lock held before the call is released as well.
    moveTo(1);
    host::db::area().lockRecord(1);
    EXPECT_TRUE(DBRECDELETE());
    EXPECT_FALSE(ISRECLOCKED(1));

    // The deletion mark reaches the file: another area reads it.
    int other = secondArea();
    host::db::area(other).goTo(2);
    EXPECT_TRUE(host::db::area(other).isDeleted());
}

TEST_F(RecordChangeTest, DeleteOfARecordHeldElsewhereFailsAfterItsAttempts) {
    int other = secondArea();
    ASSERT_TRUE(host::db::area(other).lockRecord(3));
    moveTo(3);
    bool called = false;
    EXPECT_FALSE(DBRECDELETE(false, 2, host::Block([&](const host::Args&) {
                                 called = true;
                                 return Value();
                             })));
    EXPECT_EQ(pausedSeconds(), 2);  // 3 attempts
    EXPECT_FALSE(called);
    EXPECT_FALSE(host::db::area().isDeleted());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, msg(7));
    expectBracketClosed();

    // The new-record position holds no record to wait for.
    moveTo(0);
    boxes.clear();
    EXPECT_FALSE(DBRECDELETE(false, 5));
    EXPECT_EQ(pausedSeconds(), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(host::db::area().lastRec(), 3u);
    expectBracketClosed();
}

TEST_F(RecordChangeTest, DeleteRunsTheAfterDeleteCallableAndHonoursTheQuestion) {
    moveTo(1);
    answers = {data_box::kNo};
    EXPECT_FALSE(DBRECDELETE(true));
    EXPECT_FALSE(host::db::area().isDeleted());
    EXPECT_EQ(boxes[0].text, msg(9));
    EXPECT_EQ(boxes[0].title, msg(10));

    int calls = 0;
    EXPECT_TRUE(DBRECDELETE(true, 0, host::Block([&](const host::Args&) {
                                ++calls;
                                EXPECT_TRUE(host::db::area().isDeleted());
                                return Value();
                            })));
    EXPECT_EQ(calls, 1);
}

struct NeighbourCase {
    const char* label;
    std::vector<std::string> names;
    uint32_t current;
    int answer;
    double neighbour;
    bool deleted;
};

TEST_F(RecordChangeTest, DeleteExSetsTheNeighbour) {
    const NeighbourCase cases[] = {
        {"middle: the next one", {"A", "B", "C"}, 2, data_box::kYes, 3, true},
        {"last: the one before", {"A", "B", "C"}, 3, data_box::kYes, 2, true},
        {"only record: none", {"A"}, 1, data_box::kYes, 0, true},
        {"No: neighbour set all the same", {"A", "B", "C"}, 1, data_box::kNo, 2, false},
    };
    int n = 0;
    for (const NeighbourCase& c : cases) {
        SCOPED_TRACE(c.label);
        std::string file = "T" + std::to_string(++n);
        makeSuppliers(c.names, file);
        host::db::area().goTo(c.current);
        answers = {c.answer};
        Value neighbour = 99;
        EXPECT_EQ(DBRECDELETEEX(neighbour, true), c.deleted);
        EXPECT_EQ(neighbour.number(), c.neighbour);
        EXPECT_EQ(host::db::area().recno(), c.current);
        EXPECT_EQ(host::db::area().isDeleted(), c.deleted);
        EXPECT_FALSE(host::db::area().notificationsSuspended());
    }
}

TEST_F(RecordChangeTest, DeleteExFollowsTheActiveOrder) {
    makeSuppliers({"Conrad", "Bauer", "Adler"}, "REV");
    host::db::WorkArea& area = host::db::area();
    ASSERT_TRUE(area.createIndex(path("REVNAME"), "REVNAME", "LIEFNAME"));
    area.goTo(1);  // Conrad: last in name order, after Bauer (2)
    Value neighbour;
    EXPECT_TRUE(DBRECDELETEEX(neighbour));
    EXPECT_EQ(neighbour.number(), 2);
}

// The move to the neighbour meets an index another tool wrote over in place: it stays where it was,
// and would name the record itself its neighbour. Nothing is deleted, and no question is asked.
TEST_F(RecordChangeTest, DeleteExDeletesNothingWhenTheMoveToTheNeighbourFails) {
    makeSuppliers({"Adler", "Bauer", "Conrad"}, "NB");
    host::db::WorkArea& area = host::db::area();
    ASSERT_TRUE(area.createIndex(path("NBNAME"), "NBNAME", "LIEFNAME"));
    area.goTo(2);
    rewriteIndexInPlace(path("NBNAME.ntx"));
    data_test::ErrorsNoted noted;
    Value neighbour = 99;
    EXPECT_FALSE(DBRECDELETEEX(neighbour, true));
    EXPECT_FALSE(noted.errors.empty());
    EXPECT_EQ(neighbour.number(), 0);
    EXPECT_EQ(area.recno(), 2u);
    EXPECT_FALSE(area.isDeleted());
    EXPECT_TRUE(boxes.empty());
    EXPECT_FALSE(area.notificationsSuspended());
}

TEST_F(RecordChangeTest, WriteDataLocksWritesCommitsAndReleases) {
    moveTo(2);
    EXPECT_TRUE(DBRECWRITEDATA("PLZ", "12345"));
    EXPECT_FALSE(ISRECLOCKED(2));
    expectBracketClosed();
    int other = secondArea();
    host::db::area(other).goTo(2);
    EXPECT_EQ(host::db::area(other).fieldGet("PLZ").text(), "12345");
    // Released: the other station can lock it now.
    EXPECT_TRUE(host::db::area(other).lockRecord(2));
}

TEST_F(RecordChangeTest, WriteDataKeepsTheCallersLock) {
    moveTo(1);
    ASSERT_TRUE(DBRECLOCK());
    EXPECT_TRUE(DBRECWRITEDATA(2, "99999"));
    EXPECT_TRUE(ISRECLOCKED(1));
    // Committed although still locked: another area reads the new value from the file.
    int other = secondArea();
    host::db::area(other).goTo(1);
    EXPECT_EQ(host::db::area(other).fieldGet("PLZ").text(), "99999");
}

TEST_F(RecordChangeTest, WriteDataAtEndOfFileAppendsTheRecord) {
    moveTo(0);
    ASSERT_TRUE(host::db::area().eof());
    Value fields = Value::array({"LIEFNAME", 3, "plz"});
    EXPECT_TRUE(DBRECWRITEDATA(fields, Value::array({"Dorn", host::Number{12.5, 2}, "01234"})));
    host::db::WorkArea& area = host::db::area();
    EXPECT_EQ(area.recno(), 4u);
    EXPECT_EQ(name(), "Dorn      ");
    EXPECT_FALSE(ISRECLOCKED(4));
    // The caller's field array holds positions now.
    EXPECT_EQ((*fields.array())[0], Value(1));
    EXPECT_EQ((*fields.array())[2], Value(2));
    int other = secondArea();
    host::db::area(other).goTo(4);
    EXPECT_EQ(host::db::area(other).fieldGet("PREIS").number(), 12.5);
}

TEST_F(RecordChangeTest, WriteDataWithRecordHeldElsewhereWritesNothing) {
    int other = secondArea();
    ASSERT_TRUE(host::db::area(other).lockRecord(1));
    moveTo(1);
    EXPECT_FALSE(DBRECWRITEDATA("PLZ", "55555"));
    EXPECT_EQ(pausedSeconds(), 11);
    EXPECT_EQ(boxes.size(), 1u);
    host::db::area().skip(0);
    EXPECT_EQ(host::db::area().fieldGet("PLZ").text(), "     ");
}

// Another station holds the table's header lock past the engine's wait: the write fails with
// nothing written, then or at the area's next unit, the user is told to try again, and nothing
// reaches the error handler, which in the program would end it.
TEST_F(RecordChangeTest, WriteDataWhoseWaitForAnotherStationRunsOutWritesNothingAndSaysSo) {
    auto keptLimit = host::db::setLockWaitLimit(std::chrono::milliseconds(100));
    std::vector<host::Error> reachedHandler;
    host::ErrorHandler previous = host::setErrorHandler([&](const host::Error& error) {
        reachedHandler.push_back(error);
        return false;
    });
    struct Case {
        const char* what;
        uint32_t recno;  // 0: at the end of the table
    };
    for (const Case& c : {Case{"a stored record", 2}, Case{"at the end of the table", 0}}) {
        SCOPED_TRACE(c.what);
        boxes.clear();
        moveTo(c.recno);
        {
            data_test::LockHolder station(data_test::byteLock(host::db::area().fileName(), 1'000'000'000));
            ASSERT_TRUE(station.holding());
            EXPECT_FALSE(DBRECWRITEDATA("PLZ", "55555"));
        }
        for (const host::Error& e : reachedHandler)
            ADD_FAILURE() << "reached the handler: " << e.description;
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].title, msg(8));
        EXPECT_NE(boxes[0].text.find("andere Station"), std::string::npos) << boxes[0].text;
        EXPECT_TRUE(host::db::area().lockedRecords().empty());
        expectBracketClosed();
        host::db::area().commit();
        int other = secondArea();
        EXPECT_EQ(host::db::area(other).lastRec(), 3u);
        for (uint32_t r = 1; r <= 3; ++r) {
            host::db::area(other).goTo(r);
            EXPECT_EQ(host::db::area(other).fieldGet("PLZ").text(), "     ") << r;
        }
        host::db::close(other);
    }
    host::setErrorHandler(previous);
    host::db::setLockWaitLimit(keptLimit);
}

// The same for a delete: the mark is written as the lock goes, and a wait for the other station that
// runs out there leaves the record as it was, says so and answers false; nothing reaches the handler.
TEST_F(RecordChangeTest, DeleteWhoseWaitForAnotherStationRunsOutDeletesNothingAndSaysSo) {
    auto keptLimit = host::db::setLockWaitLimit(std::chrono::milliseconds(100));
    std::vector<host::Error> reachedHandler;
    host::ErrorHandler previous = host::setErrorHandler([&](const host::Error& error) {
        reachedHandler.push_back(error);
        return false;
    });
    moveTo(2);
    bool called = false;
    {
        data_test::LockHolder station(data_test::byteLock(host::db::area().fileName(), 1'000'000'000));
        ASSERT_TRUE(station.holding());
        EXPECT_FALSE(DBRECDELETE(false, 0, host::Block([&](const host::Args&) {
                                     called = true;
                                     return Value();
                                 })));
    }
    for (const host::Error& e : reachedHandler)
        ADD_FAILURE() << "reached the handler: " << e.description;
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, msg(8));
    EXPECT_NE(boxes[0].text.find("andere Station"), std::string::npos) << boxes[0].text;
    EXPECT_FALSE(ISRECLOCKED(2));
    expectBracketClosed();
    host::db::area().commit();
    int other = secondArea();
    for (uint32_t r = 1; r <= 3; ++r) {
        host::db::area(other).goTo(r);
        EXPECT_FALSE(host::db::area(other).isDeleted()) << r;
    }
    host::db::close(other);
    host::setErrorHandler(previous);
    host::db::setLockWaitLimit(keptLimit);
}

struct BadWriteCase {
    const char* label;
    Value fields;
    Value values;
};

TEST_F(RecordChangeTest, WriteDataRefusesArgumentsThatDoNotMatchAndAppendsNothing) {
    const BadWriteCase cases[] = {
        {"values not an array", Value::array({"PLZ"}), "1"},
        {"too few values", Value::array({"PLZ", "LIEFNAME"}), Value::array({"1"})},
        {"unknown field name", "NOSUCH", "x"},
        {"unknown field in an array", Value::array({"PLZ", "NOSUCH"}), Value::array({"1", "2"})},
        {"position out of range", 9, "x"},
        {"field of no usable type", Value(true), "x"},
    };
    for (const BadWriteCase& c : cases) {
        SCOPED_TRACE(c.label);
        moveTo(0);
        EXPECT_FALSE(DBRECWRITEDATA(c.fields, c.values));
        EXPECT_FALSE(DBRECAPPENDDATA(c.fields, c.values));
        EXPECT_EQ(host::db::area().lastRec(), 3u);
        EXPECT_TRUE(host::db::area().lockedRecords().empty());
        expectBracketClosed();
    }
    EXPECT_TRUE(boxes.empty());
}

TEST_F(RecordChangeTest, WriteDataPutsBackWhatItWroteWhenAFieldRefusesItsValue) {
    host::db::test::ErrorLog log;
    host::setErrorHandler(log.handler());
    moveTo(1);
    // The second value does not fit its field: the first must not reach the file either.
    EXPECT_FALSE(DBRECWRITEDATA(Value::array({"PLZ", "PREIS"}), Value::array({"77777", "text"})));
    EXPECT_FALSE(log.errors.empty());
    EXPECT_FALSE(ISRECLOCKED(1));
    int other = secondArea();
    host::db::area(other).goTo(1);
    EXPECT_EQ(host::db::area(other).fieldGet("PLZ").text(), "     ");
}

// A value the field refuses, given for a new record: the record appended for it is taken back, so
// that no blank record stands in the table for another station or the next open to find, and the
// pointer is back at the end position.
TEST_F(RecordChangeTest, AWriteAtTheEndWhoseValueAFieldRefusesLeavesNoBlankRecord) {
    host::db::test::ErrorLog log;
    host::setErrorHandler(log.handler());
    int other = secondArea();
    for (bool viaAppendData : {false, true}) {
        SCOPED_TRACE(viaAppendData ? "DBRECAPPENDDATA" : "DBRECWRITEDATA");
        moveTo(0);
        Value fields = Value::array({"LIEFNAME", "PREIS"});
        Value values = Value::array({"Dorn", "text"});
        EXPECT_FALSE(viaAppendData ? DBRECAPPENDDATA(fields, values) : DBRECWRITEDATA(fields, values));
        EXPECT_FALSE(log.errors.empty());
        log.errors.clear();
        host::db::WorkArea& area = host::db::area();
        EXPECT_TRUE(area.eof());
        EXPECT_TRUE(area.lockedRecords().empty());
        expectBracketClosed();
        host::db::WorkArea& theirs = host::db::area(other);
        uint32_t added = theirs.lastRec();
        ASSERT_GT(added, 3u);
        ASSERT_TRUE(theirs.goTo(added));
        EXPECT_TRUE(theirs.isDeleted());
    }
    // What is stored stands: a write of values that fit appends as before.
    moveTo(0);
    EXPECT_TRUE(DBRECWRITEDATA(Value::array({"LIEFNAME", "PREIS"}), Value::array({"Dorn", 5})));
    EXPECT_FALSE(host::db::area().isDeleted());
    EXPECT_EQ(name(), "Dorn      ");
}

TEST_F(RecordChangeTest, AppendDataLeavesTheNewRecordWrittenAndLocked) {
    EXPECT_TRUE(DBRECAPPENDDATA("LIEFNAME", "Ernst"));
    EXPECT_EQ(host::db::area().recno(), 4u);
    EXPECT_TRUE(ISRECLOCKED(4));
    expectBracketClosed();
    int other = secondArea();
    host::db::area(other).goTo(4);
    EXPECT_EQ(name(other), "Ernst     ");

    answers = {data_box::kNo};
    EXPECT_FALSE(DBRECAPPENDDATA("LIEFNAME", "Franz", true));
    EXPECT_EQ(host::db::area().lastRec(), 4u);
}

TEST_F(RecordChangeTest, Set2OrderAnswersThePreviousOrder) {
    host::db::WorkArea& area = host::db::area();
    ASSERT_TRUE(area.createIndex(path("LIEFNAM"), "LIEFNAM", "LIEFNAME"));
    EXPECT_EQ(DBSET2ORDER(), 1);
    EXPECT_EQ(area.order(), 1);
    EXPECT_EQ(DBSET2ORDER(0), 1);
    EXPECT_EQ(area.order(), 0);
    EXPECT_EQ(DBSET2ORDER("liefnam"), 0);
    EXPECT_EQ(area.order(), 1);
}

}  // namespace
