// What the engine writes again after a station ended without closing the table: only what the files
// may lack. A unit its station did not finish, or one whose writer's machine may have lost its cache
// (a restart of this machine since, another machine's station that died); never a finished unit of
// this machine's run, whoever died and whatever locks a reader holds, so that another program's later
// edit stays. Where a confirmed value is written again over another program's, it is the whole value,
// and the notice says so truly.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/db/db_file.h"
#include "platform/db/dbf_format.h"
#include "platform/db/unit_log.h"
#include "tests/platform/db/db_test_support.h"
#include "tests/platform/db/index_station.h"
#include "tests/platform/db/perl_pack.h"
#include "tests/platform/db/process_test_support.h"
#include "tests/platform/db/saving_station.h"
#include "tests/platform/db/tool_edits.h"

namespace host::db::test {
namespace {

namespace fs = std::filesystem;

class WrittenAgainTest : public StationsTest {
protected:
    // A reader's read lock on the table, of its own description, as a user who may only read the
    // table (or anyone in a folder others may enter) can hold it as long as they like.
    struct ReadLock {
        DbFile file;
        ReadLock(const std::string& table, uint64_t offset, uint64_t length)
            : file(DbFile::open(table, OpenMode::ReadOnly)) {
            EXPECT_TRUE(file.tryLock(offset, length, false));
        }
    };

    // The session lock the log's registry names in its first place.
    uint64_t firstRegisteredSession() const {
        std::string log = readFile(path("SUPPLIER.dbf-log"));
        uint64_t lock = 0;
        std::memcpy(&lock, &log[64], 8);
        return lock;
    }

    // A station saved record 10's price 1111 and another program set it to 2222 in place: a third
    // station's checkpoint (thirdStationSavesWithACheckpoint, in an area of its own) writes the save
    // again, and tells it, only where writtenAgain.
    void expectTheSaveWrittenAgainAtACheckpoint(bool writtenAgain) {
        NoticeLog notices;
        int before = selected();
        selectFree();
        ASSERT_NO_FATAL_FAILURE(thirdStationSavesWithACheckpoint());
        select(before);
        EXPECT_EQ(notices.recordsWrittenOver(), writtenAgain ? 1u : 0u);
        EXPECT_EQ(recordBytes(table(), 10).substr(kPreisAt, 9), writtenAgain ? "  1111.00" : "  2222.00");
    }

    // The field of the record (shownText), the table opened without its index, which may not fit it.
    std::string trimmedField(uint32_t recno, const std::string& field) {
        EXPECT_TRUE(open("SUPPLIER"));
        EXPECT_TRUE(area().goTo(recno));
        std::string text = shownText(area().fieldGet(field));
        close();
        return text;
    }
};

// A field of record 10 holds a value; station A commits another that differs from it in a few bytes
// only, and another program (Python's dbf module) then writes a third there; A is killed, and station B
// closes the table last. Where A ran on another machine, its units are written again: the field holds
// A's committed value whole (a price 100.00 -> 150.00 under 200.00, never 250.00; a postcode "C" ->
// "CX" under "QQQQ", never "QXQQ"; a key A00000020 -> A00000099 under B00000077, never B00000099),
// the index fits the table, and B is told that one record held another program's change, which is so.
// Where A ran on this machine, its commit is in this kernel's cache: nothing is written again, the
// other program's value stays, and nobody is told anything.
TEST_F(WrittenAgainTest, AToldCommitIsWrittenAgainWholeAndOnlyWhereItsMachineMayHaveLostIt) {
    struct Case {
        const char* field;
        const char* before;
        const char* committed;
        const char* tools;
        const char* pythonReadsCommitted;
        const char* engineReadsCommitted;
    };
    const Case cases[] = {
        {"PREIS", "100", "150", "200", "150.0", "150"},
        {"PLZ", "C", "CX", "QQQQ", "CX", "CX"},
        {"LIEFNAME", "A00000020", "A00000099", "B00000077", "A00000099", "A00000099"},
    };
    for (bool otherMachine : {true, false})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.field) +
                         (otherMachine ? ", A on another machine" : ", A on this machine"));
            ASSERT_NO_FATAL_FAILURE(makeTable());
            ASSERT_TRUE(open("SUPPLIER") && area().addIndex(index()));
            WorkArea& w = area();
            bool price = std::string(c.field) == "PREIS";
            Value before = price ? Value(Number{std::stod(c.before), 2}) : Value(c.before);
            ASSERT_TRUE(w.goTo(10) && w.lockRecord(10) && w.fieldPut(c.field, before) && w.commit());
            w.unlockAll();
            ASSERT_TRUE(close());
            auto a = std::make_unique<SavingStation>(otherMachine ? anotherMachine("A") : thisMachineNow(),
                                                     index());
            auto b = std::make_unique<SavingStation>(otherMachine ? anotherMachine("B") : thisMachineNow(),
                                                     index());
            ASSERT_TRUE(a->save(10, c.field, c.committed));
            setFieldAsPython(table(), 10, c.field, c.tools);
            a->kill();
            EXPECT_EQ(b->close(), otherMachine ? 1 : 0);
            EXPECT_FALSE(logLeftAt(path("SUPPLIER.dbf-log")));
            std::string tools = price ? std::string(c.tools) + ".0" : c.tools;
            EXPECT_EQ(fieldAsPythonReadsIt(table(), 10, c.field),
                      otherMachine ? c.pythonReadsCommitted : tools);
            EXPECT_EQ(trimmedField(10, c.field), otherMachine ? c.engineReadsCommitted : c.tools);
            // The index holds A's key: it fits the table where A's value is written again.
            if (otherMachine) {
                EXPECT_EQ(fieldOf(10, "AKTIV"), "F");
            }
            if (HasFailure())
                return;
        }
}

// An office day: three stations on this machine save names and prices of ten suppliers, their logs
// checkpointed once or twice a day; the first is killed in the morning. After its last save another
// program edits postcodes and prices in place, by Python's dbf module, by Perl's XBase (which writes
// the table's header too) or by writing the bytes, among them prices the killed station saved; the
// other stations go on saving, their checkpoints meeting the killed station's units, and close in the
// evening. Every edit of the other program that no save came after is there, every save of the
// stations too, and nobody was told of anything.
TEST_F(WrittenAgainTest, AnOfficeDayWithAStationKilledInTheMorningKeepsEveryEditOfAnotherProgram) {
    ASSERT_NO_FATAL_FAILURE(makeTable());
    std::unique_ptr<SavingStation> stations[3];
    for (auto& station : stations)
        station = std::make_unique<SavingStation>(thisMachineNow(), index(), 24 << 10);
    std::map<std::pair<uint32_t, std::string>, std::string> last;
    std::string morning;
    for (int i = 0; i < 30; ++i) {
        // The first station saves four times and is killed; the other two take turns.
        int s = i < 4 ? 0 : 1 + i % 2;
        if (i == 4) {
            stations[0]->kill();
            morning = logSalt();
        }
        uint32_t r = 1 + uint32_t(i * 7 % 10);
        std::string field = i % 2 == 0 ? "LIEFNAME" : "PREIS";
        std::string value = i % 2 == 0 ? "S" + std::to_string(i) : std::to_string(100 + i);
        ASSERT_TRUE(stations[s]->save(r, field, value)) << i;
        last[{r, field}] = value;
        if (i < 4)
            continue;
        // The other program's edit: a price the killed station saved (of records 8 and 2), or a
        // postcode or a price of another record.
        bool postcode = i % 3 != 0 && i % 4 < 2;
        uint32_t edited = i % 3 == 0 ? (i % 2 == 0 ? 2 : 8) : 1 + uint32_t(i * 3 % 10);
        char plz[8];
        std::snprintf(plz, sizeof plz, "P%04d", i);
        std::string tools = postcode ? plz : std::to_string(900 + i);
        const Tool byTurns[] = {Tool::Python, Tool::Perl, Tool::Bytes};
        ASSERT_NO_FATAL_FAILURE(
            setFieldAsTool(byTurns[i % 3], table(), edited, postcode ? "PLZ" : "PREIS", tools));
        last[{edited, postcode ? "PLZ" : "PREIS"}] = tools;
    }
    EXPECT_NE(logSalt(), morning) << "no checkpoint met the killed station's units during the day";
    for (int s = 1; s < 3; ++s)
        EXPECT_EQ(stations[s]->close(), 0);
    EXPECT_FALSE(logLeftAt(path("SUPPLIER.dbf-log")));
    // Perl wrote the header: the index may lack that program's keys, and is built again.
    ASSERT_TRUE(open("SUPPLIER"));
    ASSERT_TRUE(area().createIndex(index(), "BYNAME", "LIEFNAME"));
    EXPECT_EQ(area().checkOrders(), "");
    for (const auto& [where, value] : last) {
        auto [r, field] = where;
        SCOPED_TRACE("record " + std::to_string(r) + ", " + field);
        ASSERT_TRUE(area().goTo(r));
        EXPECT_EQ(shownText(area().fieldGet(field)), value);
    }
    ASSERT_TRUE(close());
}

// A reader's read locks (a user who may only read the table can hold them as long as they like):
// over the whole span of the session locks, so that no station gets one and each registers as one the
// log cannot tell of; or over the session lock of a dead station, so that it looks held. Station A
// commits record 10's price 1111 and another program sets it to 2222; A is killed and B closes the
// table last. A reader's locks never make a finished unit written again: nothing is where A ran on
// this machine (2222 stays, nobody told), nor where A held no session lock (it flushed its unit before
// finishing it); A's units are where it ran on another machine with its session lock (1111, B told),
// a read lock on it or not.
TEST_F(WrittenAgainTest, AReadersLocksOverTheSessionLocksChangeNothingWrittenAgain) {
    enum class Reader { None, OverTheSpan, OverTheDeadStationsLock };
    struct Case {
        const char* what;
        Reader reader;
        bool otherMachine;
        bool writtenAgain;
    };
    const Case cases[] = {
        {"this machine, no reader", Reader::None, false, false},
        {"this machine, a reader's lock over the span", Reader::OverTheSpan, false, false},
        {"this machine, a reader's lock on the dead station's", Reader::OverTheDeadStationsLock, false, false},
        {"another machine, no reader", Reader::None, true, true},
        {"another machine, a reader's lock over the span", Reader::OverTheSpan, true, false},
        {"another machine, a reader's lock on the dead station's", Reader::OverTheDeadStationsLock, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(makeTable());
        std::optional<ReadLock> reader;
        if (c.reader == Reader::OverTheSpan)
            reader.emplace(table(), dbf::kSessionLocks, dbf::kSessionLockSpan);
        Machine a = c.otherMachine ? anotherMachine("A") : thisMachineNow();
        Machine b = c.otherMachine ? anotherMachine("B") : thisMachineNow();
        auto stationA = std::make_unique<SavingStation>(a, index());
        auto stationB = std::make_unique<SavingStation>(b, index());
        ASSERT_TRUE(stationA->save(10, "PREIS", "1111"));
        changeFieldAsAnotherTool(table(), 10, kPreisAt, "  2222.00");
        stationA->kill();
        if (c.reader == Reader::OverTheDeadStationsLock)
            reader.emplace(table(), firstRegisteredSession(), 1);
        // Where no station has a session lock, the registry cannot tell of either: B writes A's units
        // again only where A's machine may have lost them.
        EXPECT_EQ(stationB->close(), c.writtenAgain ? 1 : 0);
        reader.reset();
        EXPECT_EQ(trimmedField(10, "PREIS"), c.writtenAgain ? "1111" : "2222");
        if (HasFailure())
            return;
    }
}

// Twenty-eight stations on this machine each save a price, one more than the log's registry has places
// for: the last marks it as one that cannot tell of every station. Another program then changes a
// price one of them saved; they close. Its change stays, and nobody is told anything.
TEST_F(WrittenAgainTest, TheTwentyEighthStationUndoesNoEditOfAUnitFinishedOnThisMachine) {
    ASSERT_NO_FATAL_FAILURE(makeTable());
    std::vector<std::unique_ptr<SavingStation>> stations;
    for (int s = 0; s < 28; ++s) {
        stations.push_back(std::make_unique<SavingStation>(thisMachineNow(), index()));
        ASSERT_TRUE(stations.back()->save(1 + uint32_t(s % 10), "PREIS", std::to_string(100 + s)));
    }
    const std::string log = readFile(path("SUPPLIER.dbf-log"));
    ASSERT_NE(log.substr(496, 8), std::string(8, '\0')) << "the registry did not overflow";
    changeFieldAsAnotherTool(table(), 3, kPreisAt, "   777.00");
    int told = 0;
    for (auto& station : stations)
        told += station->close();
    EXPECT_EQ(told, 0);
    EXPECT_EQ(trimmedField(3, "PREIS"), "777");
}

// Twenty-seven stations of this machine (work areas of this process) each save a price and fill the
// log's registry; a station of another machine saves record 10's price 1111 and finds no place (the
// overflow mark); another program sets that price to 2222 in place; a station of this machine commits
// with a checkpoint. While the other machine's station has the table open (its session lock held) it
// is alive, its unit finished and in the files: the other program's price stays, and nobody is told.
// Killed, its unit is one the registry cannot tell of: written again, and told.
TEST_F(WrittenAgainTest, AnUnregisteredStationOfAnotherMachineThatHoldsItsLockHasNothingWrittenAgain) {
    for (bool killed : {false, true}) {
        SCOPED_TRACE(killed ? "the other machine's station killed" : "the other machine's station alive");
        ASSERT_NO_FATAL_FAILURE(makeTable());
        for (int s = 1; s <= 27; ++s) {
            ASSERT_TRUE(select(s));
            ASSERT_TRUE(open("SUPPLIER", OpenOptions().setNewArea(false)) && area().addIndex(index()));
            uint32_t r = 1 + uint32_t(s % 9);
            ASSERT_TRUE(area().goTo(r) && area().lockRecord(r) &&
                        area().fieldPut("PREIS", Value(Number{double(100 + s), 2})) && area().commit());
            area().unlockAll();
        }
        ASSERT_EQ(readFile(path("SUPPLIER.dbf-log")).substr(496, 8), std::string(8, '\0'));
        auto other = std::make_unique<SavingStation>(anotherMachine("A"), index());
        ASSERT_TRUE(other->save(10, "PREIS", "1111"));
        ASSERT_NE(readFile(path("SUPPLIER.dbf-log")).substr(496, 8), std::string(8, '\0'))
            << "the registry did not overflow";
        changeFieldAsAnotherTool(table(), 10, kPreisAt, "  2222.00");
        if (killed)
            other->kill();
        ASSERT_NO_FATAL_FAILURE(expectTheSaveWrittenAgainAtACheckpoint(killed));
        if (!killed) {
            EXPECT_EQ(other->close(), 0);
        }
        closeAll();
        EXPECT_EQ(trimmedField(10, "PREIS"), killed ? "1111" : "2222");
        if (HasFailure())
            return;
    }
}

// A station commits record 10's price 1111 and another program sets it to 2222 in place; the station
// ends, and the table is opened next by this station (this machine, its run now). Its units are
// written again where its machine may have lost them: it ran on this machine before a restart, or on
// another machine and was killed; then the told commit comes first and the open tells that one record
// held another program's change. A station of another machine that closed the table, or a station of
// this machine's run that was killed, has written its units: the other program's price stays, and
// nobody is told anything. (Another station of this machine's run, killed, keeps the log.)
TEST_F(WrittenAgainTest, ARestartOrAnotherMachinesDeadStationHasItsUnitsWrittenAgainAndNoOtherWriter) {
    struct Case {
        const char* what;
        Machine machine;
        bool closes;
        bool writtenAgain;
    };
    const Case cases[] = {
        {"this machine before a restart, killed", thisMachineBeforeARestart(), false, true},
        {"this machine before a restart, closed", thisMachineBeforeARestart(), true, true},
        {"another machine, killed", anotherMachine("A"), false, true},
        {"another machine, closed", anotherMachine("A"), true, false},
        {"this machine in its run, killed", thisMachineNow(), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(makeTable());
        auto keeper = std::make_unique<SavingStation>(thisMachineNow(), index());
        ASSERT_TRUE(keeper->save(2, "PREIS", "22"));
        auto writer = std::make_unique<SavingStation>(c.machine, index());
        ASSERT_TRUE(writer->save(10, "PREIS", "1111"));
        changeFieldAsAnotherTool(table(), 10, kPreisAt, "  2222.00");
        if (c.closes)
            EXPECT_EQ(writer->close(), 0);
        else
            writer->kill();
        keeper->kill();
        ASSERT_TRUE(logLeftAt(path("SUPPLIER.dbf-log")));
        NoticeLog notices;
        ASSERT_TRUE(open("SUPPLIER") && area().addIndex(index()));
        EXPECT_EQ(area().checkOrders(), "");
        ASSERT_TRUE(close());
        EXPECT_EQ(notices.recordsWrittenOver(), c.writtenAgain ? 1u : 0u);
        for (const Error& notice : notices.notices)
            EXPECT_EQ(notice.fileName, table());
        EXPECT_EQ(trimmedField(10, "PREIS"), c.writtenAgain ? "1111" : "2222");
        EXPECT_EQ(trimmedField(2, "PREIS"), "22");
        if (HasFailure())
            return;
    }
}

// A station of a machine cloned from this one, its machine id the same and its run another (as a
// restart leaves it), saves record 10's price 1111 while a station of this machine in its run keeps
// the table open; another program sets it to 2222 in place; a third station commits with a
// checkpoint. While the clone's station has the table open (its session lock held), it is no station
// of a run before a restart, whose locks ended with it: its unit is in the files, the other program's
// price stays, and nobody is told. Ended, it cannot be told from one, and its unit is written again,
// and told.
TEST_F(WrittenAgainTest, AStationOfACloneOfThisMachineThatHoldsItsLockHasNothingWrittenAgain) {
    for (bool ended : {false, true}) {
        SCOPED_TRACE(ended ? "the clone's station killed" : "the clone's station alive");
        ASSERT_NO_FATAL_FAILURE(makeTable());
        auto keeper = std::make_unique<SavingStation>(thisMachineNow(), index());
        auto clone = std::make_unique<SavingStation>(Machine{"", "the clone's run"}, index());
        ASSERT_TRUE(clone->save(10, "PREIS", "1111"));
        changeFieldAsAnotherTool(table(), 10, kPreisAt, "  2222.00");
        if (ended)
            clone->kill();
        ASSERT_NO_FATAL_FAILURE(expectTheSaveWrittenAgainAtACheckpoint(ended));
        if (!ended) {
            EXPECT_EQ(clone->close(), 0);
        }
        EXPECT_EQ(keeper->close(), 0);
        EXPECT_EQ(trimmedField(10, "PREIS"), ended ? "1111" : "2222");
        if (HasFailure())
            return;
    }
}

// A station on this machine appends APP00001 with a commit and is killed; Perl's XBase then appends
// ENDX, deletes record 3 and packs, the count back to the station's own, its header as Perl leaves it
// or byte for byte the one the station left. The next open writes nothing of the log (the station's
// units are in the kernel's cache): every supplier once, APP00001 and ENDX too, and no notice.
TEST_F(WrittenAgainTest, AnotherProgramsPackAfterAKillEndingOnTheStationsCountLeavesNoRecordTwice) {
    for (bool headerAsTheStationLeftIt : {false, true}) {
        SCOPED_TRACE(headerAsTheStationLeftIt ? "the station's header bytes" : "Perl's header");
        for (const char* f : {"LIEF.dbf", "LIEF.dbf-log", "LIEF.dbf-stale", "BYNAME.ntx"})
            fs::remove(path(f));
        ASSERT_NO_FATAL_FAILURE(makePackedSuppliers(supplierFields()));
        ASSERT_TRUE(close());
        Pipe said;
        pid_t station = spawn([&] {
            said.closeRead();
            if (!open("LIEF") || !area().addIndex("BYNAME") || !area().appendBlank() ||
                !area().fieldPut("LIEFNAME", std::string("APP00001")) || !area().commit())
                return false;
            said.putLine("appended");
            ::pause();
            return false;
        });
        said.closeWrite();
        ASSERT_EQ(said.getLine().value_or("gone"), "appended");
        ::kill(station, SIGKILL);
        waitForChild(station);
        const std::string header = readFile(path("LIEF.dbf")).substr(0, dbf::kHeaderSize);
        runProgram({"perl", "-e", kPerlAppendDeleteAndPack, path("LIEF.dbf")});
        ASSERT_EQ(dbf::get32(&readFile(path("LIEF.dbf"))[dbf::kOffCount]), 11u);
        if (headerAsTheStationLeftIt) {
            DbFile file = DbFile::open(path("LIEF.dbf"), OpenMode::ReadWrite);
            file.writeAt(0, header);
        }
        NoticeLog notices;
        ErrorLog errors;
        setErrorHandler(errors.handler());
        ASSERT_TRUE(open("LIEF")) << (errors.errors.empty() ? "" : errors.errors.front().description);
        setErrorHandler({});
        ASSERT_TRUE(area().createIndex("BYNAME", "BYNAME", "LIEFNAME"));
        ASSERT_TRUE(close());
        EXPECT_TRUE(notices.notices.empty());
        EXPECT_FALSE(logLeftAt(path("LIEF.dbf-log")));
        EXPECT_EQ(
            runProgram({"perl", "-e",
                        "use XBase; my $t = XBase->new($ARGV[0]) or die; "
                        "print join(',', map { ($t->get_record($_, 'LIEFNAME'))[1] } 0 .. $t->last_record);",
                        path("LIEF.dbf")}),
            "MEIER,ALPHA,BRAUN,OTTO,KRAUSE,ENDE,FISCH,LANGE,WOLF,APP00001,ENDX");
        EXPECT_EQ(perlDisagreement(path("LIEF.dbf"), path("BYNAME.ntx")), "");
        if (HasFailure())
            return;
    }
}

// A reader holds the table's header byte for reading as long as it likes, or the presence byte, as
// every station that has the table open does. A station that may write and opens the table must still
// complete what the files may lack: a unit whose writer was killed in the middle of its writes in
// place (its incomplete mark set), while another station works, is completed, or the open ends in the
// sharing error after the wait, never opened beside it; a commit of a station that ran before a
// restart, lost with the machine, is written again at the open, never left out.
TEST_F(WrittenAgainTest, AReadersLockOnTheHeaderOrThePresenceByteStopsNoRecoveryOfAWriter) {
    {
        SCOPED_TRACE("the header byte, a unit left unfinished");
        ASSERT_NO_FATAL_FAILURE(makeTable());
        auto keeper = std::make_unique<SavingStation>(thisMachineNow(), index());
        auto writer = std::make_unique<SavingStation>(thisMachineNow(), index());
        ASSERT_TRUE(writer->save(10, "PREIS", "1111"));
        writer->kill();
        // As its writer leaves a unit it was killed in the middle of: the mark set, the value not yet.
        changeFieldAsAnotherTool(table(), 10, kPreisAt, "     0.00");
        {
            DbFile file = DbFile::open(table(), OpenMode::ReadWrite);
            file.writeAt(dbf::kOffIncomplete, std::string(1, '\1'));
        }
        auto limit = setLockWaitLimit(std::chrono::milliseconds(300));
        {
            ReadLock reader(table(), dbf::kHeaderLock, 1);
            ErrorLog errors;
            setErrorHandler(errors.handler());
            EXPECT_FALSE(open("SUPPLIER")) << "opened beside an unfinished unit";
            setErrorHandler({});
            ASSERT_FALSE(errors.errors.empty());
            EXPECT_EQ(errors.errors.front().genCode, gen::kSharing);
            closeAll();
        }
        setLockWaitLimit(limit);
        ASSERT_TRUE(open("SUPPLIER"));
        ASSERT_TRUE(area().goTo(10));
        EXPECT_EQ(area().fieldGet("PREIS").number(), 1111);
        EXPECT_EQ(readFile(table())[dbf::kOffIncomplete], '\0');
        ASSERT_TRUE(close());
        EXPECT_EQ(keeper->close(), 0);
    }
    {
        SCOPED_TRACE("the presence byte, a commit lost with a restart");
        ASSERT_NO_FATAL_FAILURE(makeTable());
        const std::string flushed = readFile(table());
        auto writer = std::make_unique<SavingStation>(thisMachineBeforeARestart(), index());
        ASSERT_TRUE(writer->save(10, "PREIS", "1111"));
        writer->kill();
        // The restart lost the write in place, which no flush reached; the log was synced.
        writeFile(table(), flushed);
        ReadLock reader(table(), dbf::kPresenceLock, 1);
        ASSERT_TRUE(open("SUPPLIER") && area().addIndex(index()));
        ASSERT_TRUE(area().goTo(10));
        EXPECT_EQ(area().fieldGet("PREIS").number(), 1111);
        ASSERT_TRUE(close());
    }
}

// Station A, on another machine, commits record 10's price 1111; another program then sets it to 2222
// in place; station B saves another field of the same record (its postcode), or of another record, and
// so logs record 10 with the other program's price in it, which B's save did not change. A is killed
// and B closes the table last: A's commit is written again over the other program's price, and B is
// told so, one record, whether B's save took in record 10 or not.
TEST_F(WrittenAgainTest, ALaterSaveOfTheRecordDoesNotHideTheOtherProgramsPriceWrittenOver) {
    struct Case {
        const char* what;
        Machine b;
        uint32_t savedByB;
    };
    const Case cases[] = {
        {"B on another machine saves the same record", anotherMachine("B"), 10},
        {"B on this machine saves the same record", thisMachineNow(), 10},
        {"B on another machine saves another record", anotherMachine("B"), 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(makeTable());
        auto a = std::make_unique<SavingStation>(anotherMachine("A"), index());
        auto b = std::make_unique<SavingStation>(c.b, index());
        ASSERT_TRUE(a->save(10, "PREIS", "1111"));
        changeFieldAsAnotherTool(table(), 10, kPreisAt, "  2222.00");
        ASSERT_TRUE(b->save(c.savedByB, "PLZ", "Q7"));
        a->kill();
        EXPECT_EQ(b->close(), 1);
        EXPECT_EQ(trimmedField(10, "PREIS"), "1111");
        EXPECT_EQ(trimmedField(c.savedByB, "PLZ"), "Q7");
        if (HasFailure())
            return;
    }
}

}  // namespace
}  // namespace host::db::test
