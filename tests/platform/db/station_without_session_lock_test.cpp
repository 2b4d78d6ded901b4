// A station that holds no session lock, because a user who may only read the table holds read locks
// over every session byte: nothing tells whether it is alive, so it flushes each unit's writes before
// it finishes the unit. Its finished units stay as they are, whichever machine it ran on, whether it
// is still at work, closed the table or was killed, and another program's later edit of their values
// stays with them, also where that program wrote back the table's header it had read before. A unit
// such a station did not finish (killed between its record and its header) is still completed, also
// where another program wrote back an older header over the unit's mark.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/db/db_file.h"
#include "platform/db/dbf_format.h"
#include "tests/platform/db/db_test_support.h"
#include "tests/platform/db/process_test_support.h"
#include "tests/platform/db/saving_station.h"
#include "tests/platform/db/tool_edits.h"

namespace host::db::test {
namespace {

using StationWithoutSessionLockTest = StationsTest;

// A reader holds read locks over the whole span of the session locks; stations K and A open the table
// (neither gets a session lock); K saves record 2's price. Another program reads the table's header;
// A commits record 10's price 1111; the program sets that price to 2222 and writes back the header it
// read (the unit before A's named there). A goes on, closes, or is killed; a third station then opens
// the table (it sees no session lock, so it writes the log's units again as a first opener would) and
// commits with a checkpoint. A's unit was finished on this machine in this run: 2222 stays and nobody
// is told anything. So too where A ran before a restart: it flushed the unit's writes before finishing
// it, so the restart took nothing of them.
TEST_F(StationWithoutSessionLockTest, AFinishedUnitOfThisMachinesRunStaysUnderAnotherProgramsEdit) {
    enum class End { StaysOpen, Closes, Killed };
    struct Case {
        const char* what;
        Machine machine;
        End end;
        bool writtenAgain;
    };
    const Case cases[] = {
        {"A stays open", thisMachineNow(), End::StaysOpen, false},
        {"A closes", thisMachineNow(), End::Closes, false},
        {"A is killed", thisMachineNow(), End::Killed, false},
        {"A ran before a restart and was killed", thisMachineBeforeARestart(), End::Killed, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(makeTable());
        LockHolder reader(table(), O_RDONLY, F_RDLCK, dbf::kSessionLocks, dbf::kSessionLockSpan);
        ASSERT_TRUE(reader.held);
        auto keeper = std::make_unique<SavingStation>(thisMachineNow(), index());
        ASSERT_TRUE(keeper->save(2, "PREIS", "22"));
        auto a = std::make_unique<SavingStation>(c.machine, index());
        const std::string header = readFile(table()).substr(0, 32);
        ASSERT_TRUE(a->save(10, "PREIS", "1111"));
        changeFieldAsAnotherTool(table(), 10, kPreisAt, "  2222.00");
        DbFile::open(table(), OpenMode::ReadWrite).writeAt(0, header);
        if (c.end == End::Closes) {
            EXPECT_EQ(a->close(), 0);
        }
        if (c.end == End::Killed)
            a->kill();
        NoticeLog notices;
        ASSERT_NO_FATAL_FAILURE(thirdStationSavesWithACheckpoint());
        EXPECT_EQ(notices.recordsWrittenOver(), c.writtenAgain ? 1u : 0u);
        if (c.end == End::StaysOpen) {
            EXPECT_EQ(a->close(), 0);
        }
        EXPECT_EQ(keeper->close(), 0);
        EXPECT_EQ(fieldOf(10, "PREIS"), c.writtenAgain ? "1111" : "2222");
        EXPECT_EQ(fieldOf(2, "PREIS"), "22");
        EXPECT_EQ(fieldOf(5, "PREIS"), "555");
        if (HasFailure())
            return;
    }
}

// The same reader and stations; A, of this machine's run, first saves record 9's price (a unit it
// finishes), then changes record 10's name and is killed at the unit's first write to the index: the
// table holds the new name, the index the old key. Another program then writes back the table's header
// it had read before that unit, which takes the unit's mark out and names the unit before. Whoever
// meets the log next (a third station's open, or its checkpoint) completes A's unfinished unit from
// the log: the index fits its table again, and A's finished unit and K's stay.
TEST_F(StationWithoutSessionLockTest, AnUnfinishedUnitIsCompletedUnderAnOlderHeaderWrittenBack) {
    for (bool keeperStays : {true, false}) {
        SCOPED_TRACE(keeperStays ? "K stays open" : "K closed before");
        ASSERT_NO_FATAL_FAILURE(makeTable());
        LockHolder reader(table(), O_RDONLY, F_RDLCK, dbf::kSessionLocks, dbf::kSessionLockSpan);
        ASSERT_TRUE(reader.held);
        auto keeper = std::make_unique<SavingStation>(thisMachineNow(), index());
        ASSERT_TRUE(keeper->save(2, "PREIS", "22"));
        Pipe opened, go;
        pid_t a = spawnKilledInItsSecondSave(opened, go);
        ASSERT_EQ(opened.getLine().value_or("gone"), "saved");
        const std::string header = readFile(table()).substr(0, 32);
        go.putLine("go");
        int status = waitForChild(a);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        DbFile::open(table(), OpenMode::ReadWrite).writeAt(0, header);
        if (!keeperStays) {
            EXPECT_EQ(keeper->close(), 0);
        }
        ASSERT_NO_FATAL_FAILURE(thirdStationSavesWithACheckpoint());
        if (keeperStays) {
            EXPECT_EQ(keeper->close(), 0);
        }
        EXPECT_EQ(fieldOf(10, "LIEFNAME"), "ZZZ10");
        EXPECT_EQ(fieldOf(9, "PREIS"), "999");
        EXPECT_EQ(fieldOf(2, "PREIS"), "22");
        EXPECT_EQ(fieldOf(5, "PREIS"), "555");
        if (HasFailure())
            return;
    }
}

// The same reader; K and 26 stations more, of this machine's run, each save a record, which takes
// every place of the log's registry for their notes. A, of this machine's run too, finds none free
// when it saves record 10's price 1111 as before; another program sets it to 2222 and writes back the
// header it read before A's save. A stays open or is killed; a third station opens and commits with a
// checkpoint. A's unit was finished on this machine in this run: 2222 stays, nobody is told, and the
// others' saves are there.
TEST_F(StationWithoutSessionLockTest, AFinishedUnitStaysWhereTheRegistryHadNoFreePlace) {
    constexpr int kOthers = 26;
    for (bool killed : {false, true}) {
        SCOPED_TRACE(killed ? "A is killed" : "A stays open");
        ASSERT_NO_FATAL_FAILURE(makeTable());
        LockHolder reader(table(), O_RDONLY, F_RDLCK, dbf::kSessionLocks, dbf::kSessionLockSpan);
        ASSERT_TRUE(reader.held);
        // Each opens before any saves: an opener that sees no session lock takes itself for the first
        // and empties the log, its registry with it.
        auto keeper = std::make_unique<SavingStation>(thisMachineNow(), index());
        std::vector<std::unique_ptr<SavingStation>> others;
        for (int i = 1; i <= kOthers; ++i)
            others.push_back(std::make_unique<SavingStation>(thisMachineNow(), index()));
        auto a = std::make_unique<SavingStation>(thisMachineNow(), index());
        ASSERT_TRUE(keeper->save(2, "PREIS", "22"));
        for (int i = 1; i <= kOthers; ++i)
            ASSERT_TRUE(others[i - 1]->save(3, "PREIS", std::to_string(i)));
        const std::string header = readFile(table()).substr(0, 32);
        ASSERT_TRUE(a->save(10, "PREIS", "1111"));
        changeFieldAsAnotherTool(table(), 10, kPreisAt, "  2222.00");
        DbFile::open(table(), OpenMode::ReadWrite).writeAt(0, header);
        if (killed)
            a->kill();
        NoticeLog notices;
        ASSERT_NO_FATAL_FAILURE(thirdStationSavesWithACheckpoint());
        EXPECT_EQ(notices.recordsWrittenOver(), 0u);
        if (!killed) {
            EXPECT_EQ(a->close(), 0);
        }
        for (auto& other : others)
            EXPECT_EQ(other->close(), 0);
        EXPECT_EQ(keeper->close(), 0);
        EXPECT_EQ(fieldOf(10, "PREIS"), "2222");
        EXPECT_EQ(fieldOf(3, "PREIS"), std::to_string(kOthers));
        EXPECT_EQ(fieldOf(2, "PREIS"), "22");
        EXPECT_EQ(fieldOf(5, "PREIS"), "555");
        if (HasFailure())
            return;
    }
}


// A station B of another machine opens while a reader holds read locks over the whole span of the
// session locks (B gets none, and nothing tells whether it is alive), and commits record 10's price
// 1111 and its name BNAME10, both confirmed (the stations' index is on the postcode). Another program
// then sets them to 2222 and TOOLNAME in place. B stays at work, or is killed after its commit (its
// machine alive). A station of this machine opens the table and closes it (the last close, as it
// sees no other), and a third opens and commits with a checkpoint. B's writes are in the files: the
// other program's values stay, nobody is told, and the index fits the table.
TEST_F(StationWithoutSessionLockTest, AFinishedUnitOfAnotherMachinesStationStaysUnderAnotherProgramsEdit) {
    const std::string byPostcode = path("BYPLZ.ntx");
    for (bool killed : {false, true}) {
        SCOPED_TRACE(killed ? "B is killed after its commit" : "B stays at work");
        ASSERT_NO_FATAL_FAILURE(makeTable());
        std::filesystem::remove(byPostcode);
        ASSERT_TRUE(open("SUPPLIER", OpenOptions().setShared(false)));
        ASSERT_TRUE(area().createIndex(byPostcode, "BYPLZ", "PLZ"));
        ASSERT_TRUE(close());
        LockHolder reader(table(), O_RDONLY, F_RDLCK, dbf::kSessionLocks, dbf::kSessionLockSpan);
        ASSERT_TRUE(reader.held);
        auto b = std::make_unique<SavingStation>(anotherMachine("B"), byPostcode);
        ASSERT_TRUE(b->save(10, "PREIS", "1111"));
        ASSERT_TRUE(b->save(10, "LIEFNAME", "BNAME10"));
        changeFieldAsAnotherTool(table(), 10, kPreisAt, "  2222.00");
        changeFieldAsAnotherTool(table(), 10, 1, "TOOLNAME  ");
        if (killed)
            b->kill();
        auto a = std::make_unique<SavingStation>(thisMachineNow(), byPostcode);
        EXPECT_EQ(a->close(), 0);
        NoticeLog notices;
        uint64_t size = setLogCheckpointSize(1);
        ASSERT_TRUE(open("SUPPLIER") && area().addIndex(byPostcode));
        EXPECT_TRUE(area().goTo(5) && area().lockRecord(5) && area().fieldPut("PREIS", Value(Number{555, 2})) &&
                    area().commit());
        area().unlockAll();
        setLogCheckpointSize(size);
        ASSERT_TRUE(close());
        EXPECT_EQ(notices.recordsWrittenOver(), 0u);
        if (!killed) {
            EXPECT_EQ(b->close(), 0);
        }
        ASSERT_TRUE(open("SUPPLIER") && area().addIndex(byPostcode));
        EXPECT_EQ(area().checkOrders(), "");
        ASSERT_TRUE(area().goTo(10));
        EXPECT_EQ(shownText(area().fieldGet("PREIS")), "2222");
        EXPECT_EQ(shownText(area().fieldGet("LIEFNAME")), "TOOLNAME");
        ASSERT_TRUE(area().goTo(5));
        EXPECT_EQ(shownText(area().fieldGet("PREIS")), "555");
        ASSERT_TRUE(close());
        if (HasFailure())
            return;
    }
}

// The same reader; B, of another machine, first commits record 9's price 999 (a unit it finishes),
// then changes record 10's name and price in one unit and is killed at that unit's first write to the
// index: the table holds the new values, the index the old key. Another program sets record 9's price
// to 2222 in place. A station of this machine opens and closes, a third commits with a checkpoint: B's
// unfinished unit is completed, its values whole and the index fitting the table, while its finished
// unit stays under the other program's price, and nobody is told.
TEST_F(StationWithoutSessionLockTest, AnotherMachinesUnfinishedUnitIsCompletedAndItsFinishedOneStays) {
    ASSERT_NO_FATAL_FAILURE(makeTable());
    LockHolder reader(table(), O_RDONLY, F_RDLCK, dbf::kSessionLocks, dbf::kSessionLockSpan);
    ASSERT_TRUE(reader.held);
    Pipe saved;
    pid_t b = spawn([&] {
        saved.closeRead();
        runOn(anotherMachine("B"));
        if (!open("SUPPLIER") || !area().addIndex(index()))
            return false;
        WorkArea& w = area();
        if (!w.goTo(9) || !w.lockRecord(9) || !w.fieldPut("PREIS", Value(Number{999, 2})) || !w.commit())
            return false;
        w.unlockAll();
        saved.putLine("saved");
        if (!w.goTo(10) || !w.lockRecord(10) || !w.fieldPut("LIEFNAME", Value("BNAME10")) ||
            !w.fieldPut("PREIS", Value(Number{1010, 2})))
            return false;
        dieAtTheUnitsFirstIndexWrite();
        w.commit();
        return false;
    });
    saved.closeWrite();
    ASSERT_EQ(saved.getLine().value_or("gone"), "saved");
    int status = waitForChild(b);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    ASSERT_EQ(recordBytes(table(), 10).substr(1, 10), "BNAME10   ") << "the unit wrote no table record";
    changeFieldAsAnotherTool(table(), 9, kPreisAt, "  2222.00");
    auto a = std::make_unique<SavingStation>(thisMachineNow(), index());
    EXPECT_EQ(a->close(), 0);
    NoticeLog notices;
    ASSERT_NO_FATAL_FAILURE(thirdStationSavesWithACheckpoint());
    EXPECT_EQ(notices.recordsWrittenOver(), 0u);
    EXPECT_EQ(fieldOf(10, "LIEFNAME"), "BNAME10");
    EXPECT_EQ(fieldOf(10, "PREIS"), "1010");
    EXPECT_EQ(fieldOf(9, "PREIS"), "2222");
    EXPECT_EQ(fieldOf(5, "PREIS"), "555");
    ASSERT_TRUE(open("SUPPLIER") && area().addIndex(index()));
    EXPECT_TRUE(area().seek(Value("BNAME10")));
    EXPECT_EQ(area().recno(), 10u);
    EXPECT_FALSE(area().seek(Value("INIT10")));
    ASSERT_TRUE(close());
}

}  // namespace
}  // namespace host::db::test
