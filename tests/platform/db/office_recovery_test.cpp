// Recovery in an office: one data folder, stations on several machines (each given its own run of
// a machine through the engine's seam), a station killed or ended by SIGTERM, a machine that crashes
// (every write no flush reached lost: the table and its index put back as last flushed, the log as
// it is), a program that only reads, a copy of the folder, an index reached by another path. Every
// finished change is kept and never written over by an older one, whoever opens, on whatever machine.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <set>
#include <sstream>
#include <vector>

#include "platform/db/dbf_format.h"
#include "platform/db/ntx_format.h"
#include "platform/db/stale_indexes.h"
#include "platform/db/unit_log.h"
#include "tests/platform/db/db_test_support.h"
#include "tests/platform/db/hostile_log.h"
#include "tests/platform/db/machines.h"
#include "tests/platform/db/perl_dump.h"
#include "tests/platform/db/process_test_support.h"
#include "tests/platform/db/tool_edits.h"

namespace host::db::test {
namespace {

namespace fs = std::filesystem;

std::string trimmed(std::string s) {
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

class OfficeRecoveryTest : public DbTest {
protected:
    void TearDown() override {
        runOn(thisMachineNow());
        DbTest::TearDown();
    }

    // SUPPLIER with ten records and an index on LIEFNAME in `indexDir` (the data folder when empty),
    // closed: every file flushed, no log. Keeps the files as flushed.
    void makeTable(const std::string& indexDir = "") {
        ASSERT_TRUE(createTable("SUPPLIER", supplierFields()));
        ASSERT_TRUE(open("SUPPLIER", OpenOptions().setShared(false)));
        for (int i = 1; i <= 10; ++i) {
            ASSERT_TRUE(area().appendBlank());
            ASSERT_TRUE(area().fieldPut("LIEFNAME", "INIT" + std::to_string(i)));
        }
        index_ = (indexDir.empty() ? dir_ : indexDir) + "/BYNAME.ntx";
        ASSERT_TRUE(area().createIndex(index_, "BYNAME", "LIEFNAME"));
        ASSERT_TRUE(close());
        flushedTable_ = readFile(path("SUPPLIER.dbf"));
        flushedIndex_ = readFile(index_);
    }

    // A crash of the machine after the last flush: the log was synced by every commit.
    void loseUnflushedWrites() {
        writeFile(path("SUPPLIER.dbf"), flushedTable_);
        writeFile(index_, flushedIndex_);
    }

    bool openIndexed(const std::string& table = "SUPPLIER", bool readOnly = false) {
        return open(table, OpenOptions().setReadOnly(readOnly)) && area().addIndex(index_);
    }

    static bool commitName(uint32_t r, const std::string& name) {
        WorkArea& a = area();
        if (!a.goTo(r) || !a.lockRecord(r) || !a.fieldPut("LIEFNAME", name) || !a.commit())
            return false;
        a.unlockAll();
        return true;
    }

    static bool appendName(const std::string& name) {
        WorkArea& a = area();
        if (!a.appendBlank() || !a.fieldPut("LIEFNAME", name) || !a.commit())
            return false;
        a.unlockAll();
        return true;
    }

    static bool setPrice(uint32_t r, double price, bool commit) {
        WorkArea& a = area();
        if (!a.goTo(r) || !a.lockRecord(r) || !a.fieldPut("PREIS", Value(Number{price, 2})) ||
            (commit && !a.commit()))
            return false;
        a.unlockAll();
        return true;
    }

    // A station on `machine` opens the table, does `work`, says "done" and waits to be ended by
    // `signal` (or ends itself with it).
    pid_t station(const Machine& machine, const std::function<bool()>& work, Pipe& says) {
        return spawn([&, machine, work] {
            says.closeRead();
            runOn(machine);
            if (!openIndexed() || !work())
                return false;
            says.putLine("done");
            ::pause();
            return false;
        });
    }

    // A station on machine A does `work` and is killed: the log holds its units.
    void killAfter(const std::function<bool()>& work) {
        Pipe says;
        pid_t writer = station(anotherMachine("machine A"), work, says);
        says.closeWrite();
        ASSERT_EQ(says.getLine().value_or("gone"), "done");
        ::kill(writer, SIGKILL);
        waitForChild(writer);
    }

    // A station on machine A commits record 1's name "KEPT" and is killed.
    void killAfterCommittingKept() {
        killAfter([] { return commitName(1, "KEPT"); });
    }

    // The open with the index is refused as a table another program wrote after the log's changes
    // (`changes` of them, the first error's description holding `says`), and the table keeps the
    // bytes it had.
    void expectRefusedAndUnwritten(const std::string& bytes, const std::string& says, uint32_t changes) {
        const std::vector<Error> errors = openIndexedRefused();
        closeAll();
        ASSERT_FALSE(errors.empty());
        EXPECT_EQ(errors.front().genCode, gen::kWrittenAfterLog);
        EXPECT_EQ(errors.front().count, changes);
        EXPECT_NE(errors.front().description.find(says), std::string::npos) << errors.front().description;
        EXPECT_TRUE(readFile(path("SUPPLIER.dbf")) == bytes) << "written";
    }

    // SUPPLIER with 300 records of names in no order and the index on LIEFNAME beside it, closed.
    void makeTableOf300() {
        ASSERT_TRUE(createTable("SUPPLIER", supplierFields()));
        ASSERT_TRUE(open("SUPPLIER", OpenOptions().setShared(false)));
        for (int i = 1; i <= 300; ++i) {
            ASSERT_TRUE(area().appendBlank());
            ASSERT_TRUE(area().fieldPut("LIEFNAME", "S" + std::to_string(i * 7919 % 1000)));
        }
        index_ = path("BYNAME.ntx");
        ASSERT_TRUE(area().createIndex(index_, "BYNAME", "LIEFNAME"));
        ASSERT_TRUE(close());
    }

    // How the units of two stations come to be written again: the last close, the first open after
    // both were killed, or a third station's checkpoint.
    enum class Then { LastClose, CrashRecovered, Checkpoint };
    static constexpr std::pair<Then, const char*> kThens[] = {
        {Then::LastClose, "the stations close"},
        {Then::CrashRecovered, "both stations killed, then an open"},
        {Then::Checkpoint, "a third station's checkpoint"}};

    // A station without the index saves with a log that asks for a checkpoint at once: it writes
    // the other stations' units again.
    void thirdStationSavesWithACheckpoint() {
        uint64_t size = setLogCheckpointSize(1);
        ASSERT_TRUE(open("SUPPLIER"));
        WorkArea& a = area();
        EXPECT_TRUE(a.appendBlank() && a.fieldPut("LIEFNAME", std::string("THIRD")) && a.commit());
        a.unlockAll();
        setLogCheckpointSize(size);
    }

    // Two stations, machine A and machine B, each in a process of its own: each opens the table with
    // its index, saves its part (`saves`, told which station it is), says so and waits, 'c' through
    // go[n] closing it and a kill ending it.
    void twoStationsSave(Pipe (&says)[2], Pipe (&go)[2], pid_t (&stations)[2],
                         const std::function<bool(int n)>& saves) {
        for (int n = 0; n < 2; ++n) {
            stations[n] = spawn([&, n] {
                says[n].closeRead();
                go[n].closeWrite();
                runOn(anotherMachine(n == 0 ? "machine A" : "machine B"));
                if (!openIndexed() || !saves(n))
                    return false;
                says[n].putLine("saved");
                return go[n].get() == 'c' && close();
            });
            says[n].closeWrite();
            go[n].closeRead();
            ASSERT_EQ(says[n].getLine().value_or("gone"), "saved");
        }
    }

    // Another tool builds the index from the table as it stands and writes it over the index in
    // place: the version moved on, the change count the engine keeps left as it was. `built` is what
    // it wrote.
    void rebuildIndexInPlaceAsATool(std::string& built) {
        fs::create_directories(path("tool"));
        fs::copy_file(path("SUPPLIER.dbf"), path("tool/SUPPLIER.dbf"));
        ASSERT_TRUE(open(path("tool/SUPPLIER.dbf"), OpenOptions().setShared(false)));
        ASSERT_TRUE(area().createIndex(path("tool/BYNAME.ntx"), "BYNAME", "LIEFNAME"));
        ASSERT_TRUE(close());
        std::string before = readFile(index_);
        built = readFile(path("tool/BYNAME.ntx"));
        ntx::put16(&built[ntx::kVersionAt], uint16_t(ntx::get16(&before[ntx::kVersionAt]) + 1));
        std::copy_n(&before[ntx::kChangeCountAt], 4, &built[ntx::kChangeCountAt]);
        writeFile(index_, built);
    }

    // Each station waits for 'c' to close, or is killed; then the third station closes after its
    // checkpoint, or the table is opened after the kills.
    void endTheStations(const pid_t (&stations)[2], Pipe (&go)[2], Then then) {
        for (int n = 1; n >= 0; --n) {
            if (then == Then::CrashRecovered) {
                ::kill(stations[n], SIGKILL);
                waitForChild(stations[n]);
            } else {
                go[n].put('c');
                EXPECT_EQ(exitStatus(stations[n]), 0);
            }
        }
        if (then == Then::Checkpoint) {
            ASSERT_TRUE(close());
        }
        if (then == Then::CrashRecovered) {
            ASSERT_TRUE(open("SUPPLIER"));
            ASSERT_TRUE(close());
        }
    }

    // The table's files as a case before left them.
    void removeTableFiles() {
        for (const char* f : {"SUPPLIER.dbf", "SUPPLIER.dbf-log", "SUPPLIER.dbf-stale", "BYNAME.ntx"})
            fs::remove(path(f));
    }

    // Opens the table with the index where that open fails; answers the errors it told.
    std::vector<Error> openIndexedRefused() {
        ErrorLog log;
        setErrorHandler(log.handler());
        EXPECT_FALSE(openIndexed());
        setErrorHandler({});
        return log.errors;
    }

    // Builds the index again in the table in use, finds each of names by it, and closes.
    void buildIndexAgainFinding(std::initializer_list<const char*> names) {
        ASSERT_TRUE(area().createIndex(index_, "BYNAME", "LIEFNAME"));
        for (const char* name : names)
            EXPECT_TRUE(area().seek(Value(std::string(name)))) << name;
        EXPECT_EQ(area().checkOrders(), "");
        ASSERT_TRUE(close());
    }

    void expectName(uint32_t r, const std::string& name) {
        ASSERT_TRUE(area().goTo(r));
        EXPECT_EQ(trimmed(std::string(area().fieldGet("LIEFNAME").text())), name) << "record " << r;
    }

    std::string index_;
    std::string flushedTable_;
    std::string flushedIndex_;
};

// A station ends without closing the table (killed, or by the SIGTERM of a shutdown after which the
// machine flushes every page), or its machine crashes; the table is opened next on another machine,
// after a restart, on the same machine in the same run, or on a machine whose runs cannot be told
// apart (no readable boot id). The station had committed a change of a key and a price, then changed
// the price again, ending with the unlock. Its commits are there, and what the files held when it
// ended is never put back to an older image.
TEST_F(OfficeRecoveryTest, EveryFinishedChangeIsKeptWhoeverOpensAfterAStationEnded) {
    struct Case {
        const char* what;
        int signal;
        Machine writer;
        Machine opener;
        bool machineCrash;
    };
    const Case cases[] = {
        {"killed on one machine, opened on another", SIGKILL, anotherMachine("A"), anotherMachine("B"),
         false},
        {"ended by SIGTERM, opened after a restart", SIGTERM, thisMachineBeforeARestart(), thisMachineNow(),
         false},
        {"killed, opened on the same machine in its run", SIGKILL, thisMachineNow(), thisMachineNow(), false},
        {"machine crashed, no boot id to tell its runs apart", SIGKILL, thisMachineWithoutABootId(),
         thisMachineWithoutABootId(), true},
        {"machine crashed, opened on another machine", SIGKILL, anotherMachine("A"), anotherMachine("B"),
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        makeTable();
        Pipe says;
        pid_t writer = station(
            c.writer,
            [] {
                return commitName(1, "KEPT") && setPrice(2, 5, true) && setPrice(2, 7, false) &&
                       setPrice(3, 9, false);
            },
            says);
        says.closeWrite();
        ASSERT_EQ(says.getLine().value_or("gone"), "done");
        ::kill(writer, c.signal);
        ASSERT_TRUE(WIFSIGNALED(waitForChild(writer)));
        if (c.machineCrash)
            loseUnflushedWrites();
        runOn(c.opener);
        ErrorLog log;
        setErrorHandler(log.handler());
        ASSERT_TRUE(openIndexed()) << (log.errors.empty() ? "" : log.errors.back().description);
        EXPECT_EQ(area().checkOrders(), "");
        expectName(1, "KEPT");
        area().setOrder(1);
        EXPECT_TRUE(area().seek(Value(std::string("KEPT"))));
        ASSERT_TRUE(area().goTo(2));
        double price = area().fieldGet("PREIS").number();
        ASSERT_TRUE(area().goTo(3));
        double other = area().fieldGet("PREIS").number();
        if (c.machineCrash) {
            // A change ended by the unlock alone may be lost with the machine, never made older.
            EXPECT_TRUE(price == 5 || price == 7) << price;
            EXPECT_TRUE(other == 0 || other == 9) << other;
        } else {
            EXPECT_EQ(price, 7);
            EXPECT_EQ(other, 9);
        }
        EXPECT_TRUE(log.errors.empty());
        setErrorHandler({});
        ASSERT_TRUE(close());
        if (HasFailure())
            return;
    }
}

// Machine A crashes while a station of machine B works with the same table: B opened first and wrote
// the log's header, then closed before the crash; or B had the table open through the crash and is
// the last to close it, having written to the log itself or not (its close must write A's units
// again all the same). Every commit A acknowledged is there afterwards, and B's.
TEST_F(OfficeRecoveryTest, ACrashOfOneMachineLosesNoCommitOfItWhateverTheOtherDid) {
    struct Case {
        const char* what;
        bool bCommits;
        bool openThroughTheCrash;
    };
    for (Case c :
         {Case{"B wrote the log's header", true, false}, Case{"B open through the crash", false, true},
          Case{"B wrote to the log and is open through the crash", true, true}}) {
        SCOPED_TRACE(c.what);
        makeTable();
        runOn(anotherMachine("machine B"));
        ASSERT_TRUE(openIndexed());
        if (c.bCommits) {
            ASSERT_TRUE(commitName(5, "FROMB"));
        }
        // What machine A's crash loses is its own writes: B's reached the files before A's unit began
        // (B let go of the header lock, which over a network file system writes them to the server).
        flushedTable_ = readFile(path("SUPPLIER.dbf"));
        flushedIndex_ = readFile(index_);
        Pipe says;
        pid_t a = station(
            anotherMachine("machine A"), [] { return commitName(1, "FROMA") && commitName(2, "ALSOA"); },
            says);
        says.closeWrite();
        ASSERT_EQ(says.getLine().value_or("gone"), "done");
        if (!c.openThroughTheCrash) {
            ASSERT_TRUE(close());
        }
        ::kill(a, SIGKILL);
        waitForChild(a);
        loseUnflushedWrites();
        if (c.openThroughTheCrash) {
            ASSERT_TRUE(close());  // the last to close
        }
        ErrorLog log;
        setErrorHandler(log.handler());
        ASSERT_TRUE(openIndexed()) << (log.errors.empty() ? "" : log.errors.back().description);
        EXPECT_EQ(area().checkOrders(), "");
        expectName(1, "FROMA");
        expectName(2, "ALSOA");
        if (c.bCommits)
            expectName(5, "FROMB");
        setErrorHandler({});
        ASSERT_TRUE(close());
        if (HasFailure())
            return;
    }
}

// A program that only reads opens the table first after a station was killed: it cannot write the
// log's units again, and says so (not a failed write); once a station has opened it for writing,
// the reader opens it and reads every commit.
TEST_F(OfficeRecoveryTest, AReaderOpeningFirstAfterACrashIsToldToLetAWriterOpenFirst) {
    makeTable();
    ASSERT_NO_FATAL_FAILURE(killAfterCommittingKept());
    loseUnflushedWrites();
    std::string before = readFile(path("SUPPLIER.dbf"));
    ErrorLog log;
    setErrorHandler(log.handler());
    EXPECT_FALSE(openIndexed("SUPPLIER", true));
    ASSERT_FALSE(log.errors.empty());
    EXPECT_EQ(log.errors.front().genCode, gen::kOpen);
    EXPECT_NE(log.errors.front().description.find("not read-only"), std::string::npos)
        << log.errors.front().description;
    EXPECT_TRUE(readFile(path("SUPPLIER.dbf")) == before);
    setErrorHandler({});
    closeAll();
    ASSERT_TRUE(openIndexed());
    ASSERT_TRUE(close());
    ASSERT_TRUE(openIndexed("SUPPLIER", true));
    expectName(1, "KEPT");
    EXPECT_EQ(area().checkOrders(), "");
    ASSERT_TRUE(close());
}

// The log's header as the engine before this one wrote it, over the same records: with units in
// it, they cannot be written again safely (that engine wrote records in place meanwhile), and the
// open is refused as a log of an older version, nothing written; without units, it is no log.
TEST_F(OfficeRecoveryTest, ALogOfTheOlderFormatIsRefusedWhenItHoldsUnitsAndDroppedWhenEmpty) {
    for (bool holdsUnits : {true, false}) {
        SCOPED_TRACE(holdsUnits ? "holding units" : "empty");
        makeTable();
        ASSERT_NO_FATAL_FAILURE(killAfterCommittingKept());
        std::string log = readFile(path("SUPPLIER.dbf-log"));
        ASSERT_GE(log.size(), 64u);
        log[7] = '2';
        if (!holdsUnits) {
            std::string table = readFile(path("SUPPLIER.dbf"));
            std::memcpy(&log[16], &table[dbf::kOffUnitTag], 4);
        }
        uint64_t sum = logChecksum(std::string_view(log).substr(0, 56));
        std::memcpy(&log[56], &sum, 8);
        writeFile(path("SUPPLIER.dbf-log"), log);
        std::string before = readFile(path("SUPPLIER.dbf"));
        ErrorLog errors;
        setErrorHandler(errors.handler());
        bool opened = openIndexed();
        setErrorHandler({});
        if (holdsUnits) {
            EXPECT_FALSE(opened);
            ASSERT_FALSE(errors.errors.empty());
            EXPECT_EQ(errors.errors.front().genCode, gen::kUnsupported);
            EXPECT_NE(errors.errors.front().description.find("older version"), std::string::npos)
                << errors.errors.front().description;
            EXPECT_TRUE(readFile(path("SUPPLIER.dbf")) == before);
            closeAll();
        } else {
            ASSERT_TRUE(opened) << errors.errors.front().description;
            expectName(1, "KEPT");
            ASSERT_TRUE(close());
            EXPECT_FALSE(logLeftAt(path("SUPPLIER.dbf-log")));
        }
        if (HasFailure())
            return;
    }
}

// The writer reached the table's folder through a link; after the crash of its machine the table is
// opened by its real path. An index beside the table is found by its name and brought up to date.
// One in another folder, which the log cannot lead to safely, is left as it was: the table opens
// with its changes complete, the index alone is refused until it is built again, and then holds them.
TEST_F(OfficeRecoveryTest, AnIndexIsFoundByAnyPathToTheTableOrRefusedAloneUntilBuiltAgain) {
    for (bool indexBeside : {true, false}) {
        SCOPED_TRACE(indexBeside ? "index beside the table" : "index in another folder");
        std::string base = dir_;
        std::string real = base + "/real";
        std::string indexes = base + "/idx";
        std::string linked = base + "/deep/down/link";
        fs::remove_all(real);
        fs::remove_all(indexes);
        fs::remove_all(base + "/deep");
        fs::create_directories(real);
        fs::create_directories(indexes);
        fs::create_directories(base + "/deep/down");
        fs::create_directory_symlink(real, linked);
        dir_ = real;
        settings::setDefaultPath(real);
        makeTable(indexBeside ? "" : indexes);
        std::string index = index_;
        Pipe says;
        pid_t writer = spawn([&] {
            says.closeRead();
            runOn(anotherMachine("machine A"));
            settings::setDefaultPath(linked);
            std::string viaLink = indexBeside ? linked + "/BYNAME.ntx" : indexes + "/BYNAME.ntx";
            if (!open("SUPPLIER") || !area().addIndex(viaLink) || !commitName(1, "KEPT"))
                return false;
            says.putLine("done");
            ::pause();
            return false;
        });
        says.closeWrite();
        ASSERT_EQ(says.getLine().value_or("gone"), "done");
        ::kill(writer, SIGKILL);
        waitForChild(writer);
        loseUnflushedWrites();
        std::string indexBefore = readFile(index);
        ErrorLog log;
        setErrorHandler(log.handler());
        bool opened = openIndexed();
        setErrorHandler({});
        if (indexBeside) {
            ASSERT_TRUE(opened) << log.errors.front().description;
            EXPECT_EQ(area().checkOrders(), "");
            area().setOrder(1);
            EXPECT_TRUE(area().seek(Value(std::string("KEPT"))));
            ASSERT_TRUE(close());
        } else {
            ASSERT_TRUE(used()) << (log.errors.empty() ? "" : log.errors.front().description);
            EXPECT_FALSE(opened);
            ASSERT_EQ(log.errors.size(), 1u);
            EXPECT_EQ(log.errors.front().genCode, gen::kCorruption);
            EXPECT_EQ(log.errors.front().fileName, index);
            EXPECT_NE(log.errors.front().description.find("create the index again"), std::string::npos)
                << log.errors.front().description;
            EXPECT_TRUE(readFile(index) == indexBefore) << "written where the log led";
            expectName(1, "KEPT");
            ASSERT_TRUE(area().createIndex(index, "BYNAME", "LIEFNAME"));
            EXPECT_TRUE(area().seek(Value(std::string("KEPT"))));
            ASSERT_TRUE(close());
            ASSERT_TRUE(openIndexed());
            EXPECT_EQ(area().checkOrders(), "");
            ASSERT_TRUE(close());
        }
        dir_ = base;
        settings::setDefaultPath(base);
        if (HasFailure())
            return;
    }
}

// An index noted to be built again is the file, not the name it was noted by: reached by another
// path to its folder (a "." or ".." on the way, a linked folder) it is refused alone all the same,
// until it is built again by that path; then every path finds it, and the note is gone.
TEST_F(OfficeRecoveryTest, AnIndexNotedToBuildAgainIsRefusedByAnyPathToItsFolder) {
    makeTable();
    fs::create_directory_symlink(dir_, path("linked"));
    std::string folder = fs::path(dir_).filename().string();
    const std::pair<const char*, std::string> cases[] = {
        {"a dot on the way", dir_ + "/./BYNAME.ntx"},
        {"a way out and back in", dir_ + "/../" + folder + "/BYNAME.ntx"},
        {"a linked folder", path("linked") + "/BYNAME.ntx"},
    };
    for (const auto& [what, other] : cases) {
        SCOPED_TRACE(what);
        StaleIndexes::add(path("SUPPLIER.dbf"), {index_});
        ASSERT_TRUE(open("SUPPLIER"));
        ErrorLog log;
        setErrorHandler(log.handler());
        EXPECT_FALSE(area().addIndex(other));
        setErrorHandler({});
        ASSERT_EQ(log.errors.size(), 1u);
        EXPECT_EQ(log.errors.front().genCode, gen::kCorruption);
        EXPECT_NE(log.errors.front().description.find("create the index again"), std::string::npos)
            << log.errors.front().description;
        ASSERT_TRUE(area().createIndex(other, "BYNAME", "LIEFNAME"));
        ASSERT_TRUE(close());
        EXPECT_FALSE(fs::exists(path("SUPPLIER.dbf-stale")));
        ASSERT_TRUE(openIndexed());
        EXPECT_EQ(area().checkOrders(), "");
        ASSERT_TRUE(close());
        if (HasFailure())
            return;
    }
}

// While the first opener after a killed station writes the log's units again, another program
// renames a copy (as last flushed) over the table or its index. The units went into the file the copy
// replaced: the opener is refused as for a replaced file and keeps the log, from which the next
// opener completes the file now at the name.
TEST_F(OfficeRecoveryTest, AFileRenamedOverDuringTheReplayIsRefusedAndTheLogKeptForIt) {
    for (bool overIndex : {false, true}) {
        SCOPED_TRACE(overIndex ? "a copy renamed over the index" : "a copy renamed over the table");
        removeTableFiles();
        fs::remove(path("copy"));
        makeTable();
        ASSERT_NO_FATAL_FAILURE(killAfterCommittingKept());
        loseUnflushedWrites();
        std::string target = overIndex ? index_ : path("SUPPLIER.dbf");
        fs::copy_file(target, path("copy"));
        int renamed = 0;
        setFaultInjector([&](const char* operation, const std::string& file) {
            if (std::string(operation) == "write" &&
                fs::path(file).filename() == fs::path(target).filename() && renamed++ == 0)
                fs::rename(path("copy"), target);
            return true;
        });
        ErrorLog log;
        setErrorHandler(log.handler());
        EXPECT_FALSE(openIndexed());
        setErrorHandler({});
        setFaultInjector({});
        EXPECT_GT(renamed, 0) << "nothing was written again";
        ASSERT_FALSE(log.errors.empty());
        EXPECT_EQ(log.errors.front().genCode, gen::kRead) << log.errors.front().description;
        EXPECT_EQ(log.errors.front().osCode, ESTALE) << log.errors.front().description;
        EXPECT_EQ(log.errors.front().fileName, target);
        closeAll();
        ASSERT_TRUE(openIndexed());
        expectName(1, "KEPT");
        EXPECT_EQ(area().checkOrders(), "");
        area().setOrder(1);
        EXPECT_TRUE(area().seek(Value(std::string("KEPT"))));
        ASSERT_TRUE(close());
        if (HasFailure())
            return;
    }
}

// A station that works without the index in another folder closes the table last after the writer's
// machine crashed: its close writes the writer's units into the table and leaves that index as it
// was, refused alone until it is built again; the table opens.
TEST_F(OfficeRecoveryTest, TheLastCloseWithoutAnIndexInAnotherFolderCompletesTheTableAndLeavesTheIndex) {
    std::string indexes = dir_ + "/idx";
    fs::create_directories(indexes);
    makeTable(indexes);
    ASSERT_TRUE(open("SUPPLIER"));
    ASSERT_NO_FATAL_FAILURE(killAfterCommittingKept());
    loseUnflushedWrites();
    std::string indexBefore = readFile(index_);
    ASSERT_TRUE(close());
    EXPECT_TRUE(readFile(index_) == indexBefore) << "written where the log led";
    const std::vector<Error> errors = openIndexedRefused();
    ASSERT_TRUE(used());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors.front().fileName, index_);
    EXPECT_EQ(errors.front().genCode, gen::kCorruption);
    expectName(1, "KEPT");
    ASSERT_NO_FATAL_FAILURE(buildIndexAgainFinding({"KEPT"}));
    EXPECT_FALSE(fs::exists(path("SUPPLIER.dbf-stale")));
}

// Two stations work with SUPPLIER; another tool builds BYNAME.ntx again into the same file (its own
// layout, its change count unknown to it). Each station is told at its next seek and save, so none
// saves a second live record under a key it no longer finds; and the last close, writing the log's
// units again, never puts page images of the old layout over the new file. Perl then reads an index
// that fits the table.
TEST_F(OfficeRecoveryTest, AnIndexAnotherToolBuiltAgainInPlaceIsNeverWrittenOverByTheLog) {
    ASSERT_NO_FATAL_FAILURE(makeTableOf300());
    auto save = [](const std::string& name) {
        WorkArea& a = area();
        bool ok = a.appendBlank() && a.fieldPut("LIEFNAME", name) && a.commit();
        a.unlockAll();
        return ok;
    };
    auto found = [](const std::string& name) {
        try {
            return area().seek(Value(name)) && area().found() ? "found" : "not found";
        } catch (const Error& e) {
            return e.genCode == gen::kRead ? "told" : "error";
        }
    };
    Pipe says, go;
    pid_t other = spawn([&] {
        says.closeRead();
        go.closeWrite();
        if (!openIndexed() || !save("S0001A") || !save("S0500A"))
            return false;
        says.putLine("saved");
        if (go.get() != 'g')
            return false;
        says.putLine(found("S7"));
        return close();
    });
    says.closeWrite();
    go.closeRead();
    ASSERT_EQ(says.getLine().value_or("gone"), "saved");
    ASSERT_TRUE(openIndexed());
    ASSERT_TRUE(save("S0250A"));
    ASSERT_TRUE(save("S0999A"));
    // The tool's build: from the table as it stands, into the same file.
    std::string copy = dir_ + "/tool";
    fs::create_directories(copy);
    fs::copy_file(path("SUPPLIER.dbf"), copy + "/SUPPLIER.dbf");
    int station = selected();
    selectFree();
    ASSERT_TRUE(open(copy + "/SUPPLIER.dbf", OpenOptions().setShared(false)));
    ASSERT_TRUE(area().createIndex(copy + "/BYNAME.ntx", "BYNAME", "LIEFNAME"));
    ASSERT_TRUE(close());
    select(station);
    std::string built = readFile(copy + "/BYNAME.ntx");
    std::fill_n(&built[1016], 4, '\0');
    writeFile(index_, built);
    EXPECT_EQ(found("S7"), std::string("told"));
    go.put('g');
    EXPECT_EQ(says.getLine().value_or("gone"), "told");
    EXPECT_EQ(exitStatus(other), 0);
    ErrorLog log;
    setErrorHandler(log.handler());
    close();  // the last
    setErrorHandler({});
    EXPECT_TRUE(readFile(index_) == built) << "the log's units were written over the new file";
    // What an independent reader finds: every record once, under its name.
    std::string dump = runProgram({"perl", "-e", kPerlDump, path("SUPPLIER.dbf"), index_});
    std::map<std::string, std::string> names;  // recno -> name
    std::multiset<std::string> filed;
    std::istringstream lines(dump);
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> f;
        std::istringstream parts(line);
        for (std::string part; std::getline(parts, part, '|');)
            f.push_back(part);
        if (f.size() >= 4 && f[0] == "R")
            names[f[1]] = trimmed(f[3]);
        else if (f.size() >= 3 && f[0] == "I")
            filed.insert(trimmed(f[1]) + "@" + f[2]);
    }
    EXPECT_EQ(names.size(), 304u);
    EXPECT_EQ(filed.size(), names.size());
    for (const auto& [recno, name] : names)
        EXPECT_EQ(filed.count(name + "@" + recno), 1u) << recno << " " << name;
    // Nothing of the log fits the file it found: the next opener is refused that index alone, to be
    // built again.
    const std::vector<Error> again = openIndexedRefused();
    ASSERT_TRUE(used());
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again.front().genCode, gen::kCorruption) << again.front().description;
    ASSERT_NO_FATAL_FAILURE(buildIndexAgainFinding({}));
    ASSERT_TRUE(openIndexed());
    ASSERT_TRUE(close());
}

// Two stations on two machines save records, each a unit in the log; another tool then rebuilds
// BYNAME.ntx in place the way a tool that does not know this engine's bytes does: the same file,
// its version moved on by one, the change count in bytes 1016-1019 left as it was. Whatever writes
// the log's units again next (the last close, the first opener after both stations were killed, a
// checkpoint of a third station) writes nothing of them into that file: its bytes stay the tool's,
// and the index is refused alone (damage) until it is built again, the table keeping every record.
TEST_F(OfficeRecoveryTest, AnIndexAnotherToolRebuiltInPlaceKeepingItsCountGetsNoneOfTheLog) {
    for (auto [then, what] : kThens) {
        SCOPED_TRACE(what);
        removeTableFiles();
        fs::remove_all(dir_ + "/tool");
        ASSERT_NO_FATAL_FAILURE(makeTableOf300());
        // Each station saves its records and waits: 'c' closes it, a kill ends it.
        Pipe says[2], go[2];
        pid_t stations[2];
        ASSERT_NO_FATAL_FAILURE(twoStationsSave(says, go, stations, [](int n) {
            for (int k = 0; k < 3; ++k) {
                WorkArea& a = area();
                if (!a.appendBlank() || !a.fieldPut("LIEFNAME", "N" + std::to_string(n * 10 + k)) ||
                    !a.commit())
                    return false;
                a.unlockAll();
            }
            return true;
        }));
        // The tool's build, from the table as it stands, into the same file.
        std::string built;
        ASSERT_NO_FATAL_FAILURE(rebuildIndexInPlaceAsATool(built));
        if (then == Then::Checkpoint) {
            ASSERT_NO_FATAL_FAILURE(thirdStationSavesWithACheckpoint());
            EXPECT_TRUE(readFile(index_) == built) << "the checkpoint wrote the log over the tool's file";
        }
        ASSERT_NO_FATAL_FAILURE(endTheStations(stations, go, then));
        EXPECT_TRUE(readFile(index_) == built) << "the log's units were written over the tool's file";
        const std::vector<Error> errors = openIndexedRefused();
        ASSERT_TRUE(used());
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors.front().genCode, gen::kCorruption) << errors.front().description;
        EXPECT_EQ(area().lastRec(), then == Then::Checkpoint ? 307u : 306u);
        ASSERT_NO_FATAL_FAILURE(buildIndexAgainFinding({}));
        if (HasFailure())
            return;
    }
}

// Another program appends a record the way dBASE tools do: in place after the last record, the
// end-of-file byte after it, the count moved on, the bytes this engine keeps in the header left as
// they were. Answers the record's bytes.
std::string appendAsAnotherProgram(const std::string& table, const std::string& name) {
    std::string bytes = readFile(table);
    uint32_t count = dbf::get32(&bytes[dbf::kOffCount]);
    size_t header = dbf::get16(&bytes[dbf::kOffHeaderLength]);
    size_t length = dbf::get16(&bytes[dbf::kOffRecordLength]);
    std::string record = bytes.substr(header + (count - 1) * length, length);
    record[0] = dbf::kLive;
    record.replace(1, name.size(), name);
    std::string counted(4, '\0');
    dbf::put32(counted.data(), count + 1);
    std::FILE* f = std::fopen(table.c_str(), "r+b");
    EXPECT_TRUE(f);
    std::fseek(f, long(header + count * length), SEEK_SET);
    std::fwrite(record.data(), 1, record.size(), f);
    std::fputc(dbf::kEndOfFile, f);
    std::fseek(f, dbf::kOffCount, SEEK_SET);
    std::fwrite(counted.data(), 1, 4, f);
    std::fclose(f);
    return record;
}

// A station ends without closing the table; another program then appends a record. When the table
// holds every unit of the log (the station was killed: its writes reached the file), the other
// program's record changes nothing the log must repair: the next opener keeps it, empties the log
// and notes the index (which lacks its key) to be built again; built, it finds the record. When a
// crash of the machine lost the unit's writes to the table, the units cannot be written without
// taking the other program's count back: the open is refused, saying so, and nothing is written.
TEST_F(OfficeRecoveryTest, ARecordAnotherProgramAppendedAfterAStationEndedIsKeptOrTheOpenRefused) {
    for (bool machineCrashed : {false, true}) {
        SCOPED_TRACE(machineCrashed ? "the machine crashed" : "the station was killed");
        removeTableFiles();
        makeTable();
        ASSERT_NO_FATAL_FAILURE(killAfterCommittingKept());
        if (machineCrashed)
            loseUnflushedWrites();
        std::string appended = appendAsAnotherProgram(path("SUPPLIER.dbf"), "APPENDED");
        std::string table = readFile(path("SUPPLIER.dbf"));
        const std::vector<Error> errors = openIndexedRefused();
        ASSERT_FALSE(errors.empty());
        if (machineCrashed) {
            EXPECT_EQ(errors.front().genCode, gen::kWrittenAfterLog);
            EXPECT_EQ(errors.front().count, 1u);
            EXPECT_NE(errors.front().description.find("another program"), std::string::npos)
                << errors.front().description;
            EXPECT_TRUE(readFile(path("SUPPLIER.dbf")) == table) << "written over";
            closeAll();
            continue;
        }
        // The table opened, the index alone refused until it is built again.
        EXPECT_EQ(errors.front().genCode, gen::kCorruption);
        ASSERT_TRUE(used()) << errors.front().description;
        EXPECT_EQ(errors.front().fileName, index_);
        EXPECT_EQ(area().lastRec(), 11u);
        EXPECT_EQ(recordBytes(path("SUPPLIER.dbf"), 11), appended);
        expectName(1, "KEPT");
        ASSERT_NO_FATAL_FAILURE(buildIndexAgainFinding({"APPENDED"}));
        EXPECT_FALSE(logLeftAt(path("SUPPLIER.dbf-log")));
    }
}

// Two stations work; one appends a record (its unit writes the end-of-file byte after it); another
// program appends one after it; no station writes again, or one saves another record. The last
// close, writing the first station's unit again, leaves the other program's record as it was (an
// end-of-file byte is part of no record), ends without an error and empties the log; the index is
// built again, and then finds the record.
TEST_F(OfficeRecoveryTest, ARecordAnotherProgramAppendedWhileStationsWorkSurvivesTheLastClose) {
    for (bool savedAfter : {true, false}) {
        SCOPED_TRACE(savedAfter ? "a station saves after it" : "no station writes again");
        removeTableFiles();
        makeTable();
        Pipe says, go;
        pid_t first = spawn([&] {
            says.closeRead();
            go.closeWrite();
            runOn(anotherMachine("machine A"));
            WorkArea* a = nullptr;
            if (!openIndexed() || !(a = &area())->appendBlank() ||
                !a->fieldPut("LIEFNAME", std::string("FIRST")) || !a->commit())
                return false;
            a->unlockAll();
            says.putLine("saved");
            return go.get() == 'c' && close();
        });
        says.closeWrite();
        go.closeRead();
        ASSERT_EQ(says.getLine().value_or("gone"), "saved");
        ASSERT_TRUE(openIndexed());
        std::string appended = appendAsAnotherProgram(path("SUPPLIER.dbf"), "APPENDED");
        if (savedAfter) {
            WorkArea& a = area();
            EXPECT_TRUE(a.appendBlank() && a.fieldPut("LIEFNAME", std::string("SECOND")) && a.commit());
            a.unlockAll();
        }
        go.put('c');
        EXPECT_EQ(exitStatus(first), 0);
        ErrorLog log;
        setErrorHandler(log.handler());
        EXPECT_TRUE(close()) << (log.errors.empty() ? "" : log.errors.front().description);
        setErrorHandler({});
        EXPECT_FALSE(logLeftAt(path("SUPPLIER.dbf-log")));
        EXPECT_EQ(recordBytes(path("SUPPLIER.dbf"), 12), appended)
            << "the other program's record was changed";
        ASSERT_TRUE(open("SUPPLIER"));
        EXPECT_EQ(area().lastRec(), savedAfter ? 13u : 12u);
        ASSERT_NO_FATAL_FAILURE(buildIndexAgainFinding({"APPENDED", "FIRST"}));
        // An independent reader takes every record for one.
        std::string read = runProgram({"/usr/bin/python3", "-c",
                                       "import dbf, sys\nt = dbf.Table(sys.argv[1])\nt.open()\n"
                                       "print(sum(1 for r in t))\n",
                                       path("SUPPLIER.dbf")});
        EXPECT_EQ(read, savedAfter ? "13\n" : "12\n");
        if (HasFailure())
            return;
    }
}

// The same for a record's name (LIEFNAME, the first field, 10 wide).
std::string changeNameAsAnotherTool(const std::string& table, uint32_t recno, std::string name) {
    name.resize(10, ' ');
    return changeFieldAsAnotherTool(table, recno, 1, name);
}

// The names of the table's records as Python's dbf module reads them, one a line.
std::string namesAsPythonReadsThem(const std::string& table) {
    return runProgram({"/usr/bin/python3", "-c",
                       "import dbf, sys\nt = dbf.Table(sys.argv[1])\nt.open()\n"
                       "for r in t:\n    print(r[0].strip())\n",
                       table});
}

// Two stations save changes of names and postcodes; another tool then changes, in place in the
// table (the header's bytes as they were), the postcode of a record they changed and the price of one
// they did not, alone or with the index built again into the same file. With no station dead, nothing
// writes their units again, neither their closes nor a third station's checkpoint: the tool's
// postcode and price stay. With both stations killed, the next opener writes their units again: a
// crash of the machine can leave a told commit's record as it was before the commit, which the
// tool's bytes cannot be told from, so the told commit comes first, over the tool's postcode, and the
// open tells that one record of the table held another program's change; the price, which no unit
// changed, stays. Every change of the stations is there in each case. The index the tool built again
// into the same file gets none of the log, and is refused until it is built again; built, it finds
// the stations' names.
TEST_F(OfficeRecoveryTest, AToolsChangeInPlaceStaysUnlessAStationDiedThenTheToldCommitComesFirstAndIsTold) {
    for (bool indexToo : {false, true})
        for (auto [then, what] : kThens) {
            SCOPED_TRACE(std::string(what) +
                         (indexToo ? "; the tool built the index again" : "; the table alone"));
            removeTableFiles();
            fs::remove_all(path("tool"));
            makeTable();
            const char* names[2][2] = {{"ANNA", "BERT"}, {"CARL", "DORA"}};
            Pipe says[2], go[2];
            pid_t stations[2];
            ASSERT_NO_FATAL_FAILURE(twoStationsSave(says, go, stations, [&](int n) {
                for (uint32_t k = 0; k < 2; ++k) {
                    WorkArea& a = area();
                    uint32_t r = 1 + 2 * uint32_t(n) + k;
                    if (!a.goTo(r) || !a.lockRecord(r) || !a.fieldPut("LIEFNAME", std::string(names[n][k])) ||
                        !a.fieldPut("PLZ", std::to_string(11111 * r)) || !a.commit())
                        return false;
                    a.unlockAll();
                }
                return true;
            }));
            std::string told = recordBytes(path("SUPPLIER.dbf"), 2);
            std::string postcode = changeFieldAsAnotherTool(path("SUPPLIER.dbf"), 2, 11, "99999");
            std::string price = changeFieldAsAnotherTool(path("SUPPLIER.dbf"), 7, 16, "   777.00");
            std::string built;
            // Built from the table as the tool left it, into the same file.
            if (indexToo) {
                ASSERT_NO_FATAL_FAILURE(rebuildIndexInPlaceAsATool(built));
            }
            if (then == Then::Checkpoint) {
                ASSERT_NO_FATAL_FAILURE(thirdStationSavesWithACheckpoint());
                EXPECT_EQ(recordBytes(path("SUPPLIER.dbf"), 2), postcode)
                    << "the checkpoint wrote the log over the tool's postcode";
            }
            bool died = then == Then::CrashRecovered;
            NoticeLog notices;
            ASSERT_NO_FATAL_FAILURE(endTheStations(stations, go, then));
            EXPECT_FALSE(logLeftAt(path("SUPPLIER.dbf-log")));
            EXPECT_EQ(recordBytes(path("SUPPLIER.dbf"), 2), died ? told : postcode);
            EXPECT_EQ(recordBytes(path("SUPPLIER.dbf"), 7), price) << "the tool's price was written over";
            ASSERT_EQ(notices.notices.size(), died ? 1u : 0u);
            if (died) {
                EXPECT_EQ(notices.notices[0].genCode, gen::kForeignChangeReplaced);
                EXPECT_EQ(notices.notices[0].count, 1u);
                EXPECT_EQ(notices.notices[0].fileName, path("SUPPLIER.dbf"));
            }
            // The third station appended without the index, which then does not hold the table's last
            // state.
            if (indexToo || then == Then::Checkpoint) {
                if (indexToo) {
                    EXPECT_TRUE(readFile(index_) == built) << "the log was written over the tool's index";
                }
                const std::vector<Error> errors = openIndexedRefused();
                ASSERT_TRUE(used());
                ASSERT_EQ(errors.size(), 1u);
                EXPECT_EQ(errors.front().genCode, gen::kCorruption) << errors.front().description;
                EXPECT_EQ(errors.front().fileName, index_);
            } else {
                ASSERT_TRUE(openIndexed());
                EXPECT_EQ(area().checkOrders(), "");
            }
            EXPECT_EQ(area().lastRec(), then == Then::Checkpoint ? 11u : 10u);
            expectName(1, "ANNA");
            expectName(2, "BERT");
            expectName(3, "CARL");
            expectName(4, "DORA");
            ASSERT_TRUE(area().goTo(4));
            EXPECT_EQ(std::string(area().fieldGet("PLZ").text()), "44444");
            ASSERT_TRUE(area().goTo(7));
            EXPECT_EQ(area().fieldGet("PREIS").number(), 777);
            ASSERT_NO_FATAL_FAILURE(buildIndexAgainFinding({"ANNA", "BERT", "CARL", "DORA"}));
            std::string read = namesAsPythonReadsThem(path("SUPPLIER.dbf"));
            EXPECT_EQ(read.substr(0, read.find("INIT")), "ANNA\nBERT\nCARL\nDORA\n");
            if (HasFailure())
                return;
        }
}

// A station saves a change of record 10, whose bytes cross a sector of the disk, and one of record
// 2, and is killed; its machine then crashes: every write in place lost, or record 10 torn at the
// sector (one part new, the other as before), or nothing lost. Another tool then changes record 2
// in place, the header's bytes as they were. The next opener completes both told commits from the
// log: record 10 whatever the disk kept of it, record 2 over the tool's bytes (a crash may leave a
// told commit's record as before it, which they cannot be told from); table and index agree.
TEST_F(OfficeRecoveryTest, AChangeTheMachineLostIsCompletedWhateverTheDiskAndAToolLeftOfItsSectors) {
    struct Case {
        const char* what;
        // The table as the disk kept it, from the table the killed station left and the one last
        // flushed; first..end the bytes of record 10.
        std::function<std::string(const std::string& left, const std::string& flushed, size_t first,
                                  size_t end)>
            kept;
    };
    const Case cases[] = {
        {"nothing lost", [](const std::string& left, const std::string&, size_t, size_t) { return left; }},
        {"every write in place lost",
         [](const std::string&, const std::string& flushed, size_t, size_t) { return flushed; }},
        {"record 10's first sector kept, its second lost",
         [](std::string left, const std::string& flushed, size_t, size_t end) {
             return left.replace(512, end - 512, flushed, 512, end - 512);
         }},
        {"record 10's second sector kept, its first lost",
         [](std::string left, const std::string& flushed, size_t first, size_t) {
             return left.replace(first, 512 - first, flushed, first, 512 - first);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        removeTableFiles();
        makeTable();
        size_t header = dbf::get16(&flushedTable_[dbf::kOffHeaderLength]);
        size_t length = dbf::get16(&flushedTable_[dbf::kOffRecordLength]);
        size_t first = header + 9 * length;
        size_t end = first + length;
        // The name before the sector's end, the postcode across it.
        ASSERT_LT(first + 11, 512u);
        ASSERT_GT(first + 16, 512u);
        Pipe says;
        pid_t writer = station(
            anotherMachine("machine A"),
            [] {
                WorkArea& a = area();
                if (!a.goTo(10) || !a.lockRecord(10) || !a.fieldPut("LIEFNAME", std::string("ANNA")) ||
                    !a.fieldPut("PLZ", std::string("12345")) || !a.commit())
                    return false;
                a.unlockAll();
                return commitName(2, "BERT");
            },
            says);
        says.closeWrite();
        ASSERT_EQ(says.getLine().value_or("gone"), "done");
        ::kill(writer, SIGKILL);
        waitForChild(writer);
        std::string left = readFile(path("SUPPLIER.dbf"));
        writeFile(path("SUPPLIER.dbf"), c.kept(left, flushedTable_, first, end));
        if (std::string(c.what) == "every write in place lost")
            writeFile(index_, flushedIndex_);
        std::string told = left.substr(header + length, length);
        changeNameAsAnotherTool(path("SUPPLIER.dbf"), 2, "ZORRO");
        ErrorLog log;
        setErrorHandler(log.handler());
        EXPECT_TRUE(openIndexed());
        setErrorHandler({});
        ASSERT_TRUE(used());
        EXPECT_TRUE(log.errors.empty()) << log.errors.front().description;
        EXPECT_EQ(recordBytes(path("SUPPLIER.dbf"), 2), told) << "the tool's bytes were left";
        expectName(10, "ANNA");
        EXPECT_EQ(std::string(area().fieldGet("PLZ").text()), "12345");
        expectName(2, "BERT");
        EXPECT_EQ(area().checkOrders(), "");
        EXPECT_TRUE(area().seek(Value(std::string("ANNA"))));
        EXPECT_EQ(area().recno(), 10u);
        ASSERT_TRUE(close());
        EXPECT_FALSE(logLeftAt(path("SUPPLIER.dbf-log")));
        if (HasFailure())
            return;
    }
}

// A station commits changes of a field of record 5 and is killed; another tool then writes the field
// in place the way dBASE tools do (the header's bytes as they were), with a value each of whose
// characters is, at its place, one the station's units found there or wrote (a price 12 -> 34 and the
// tool's 14; 10 -> 25 -> 30 and 20; a name A00000045 -> A00000067 and A00000047). The bytes of a
// record a unit of the log wrote are no judge of who wrote them last: the told commit comes first,
// and the next opener writes the last commit's value over the tool's; table and index agree.
TEST_F(OfficeRecoveryTest, AValueAnotherProgramWroteWhereAToldCommitWroteGivesWayToTheCommit) {
    struct Case {
        const char* what;
        bool name;                        // LIEFNAME, else PREIS
        std::vector<std::string> values;  // the first before the station, then its commits
        std::string tools;
    };
    const Case cases[] = {
        {"a price changed once", false, {"12", "34"}, "14"},
        {"a price changed twice", false, {"10", "25", "30"}, "20"},
        {"a name, the index's key", true, {"A00000045", "A00000067"}, "A00000047"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        removeTableFiles();
        makeTable();
        auto put = [&](const std::string& value) {
            return c.name ? area().fieldPut("LIEFNAME", value)
                          : area().fieldPut("PREIS", Value(Number{std::stod(value), 2}));
        };
        ASSERT_TRUE(openIndexed());
        ASSERT_TRUE(area().goTo(5) && area().lockRecord(5) && put(c.values[0]) && area().commit());
        ASSERT_TRUE(close());
        ASSERT_FALSE(logLeftAt(path("SUPPLIER.dbf-log")));
        ASSERT_NO_FATAL_FAILURE(killAfter([&] {
            for (size_t v = 1; v < c.values.size(); ++v) {
                if (!area().goTo(5) || !area().lockRecord(5) || !put(c.values[v]) || !area().commit())
                    return false;
                area().unlockAll();
            }
            return true;
        }));
        std::string told = recordBytes(path("SUPPLIER.dbf"), 5);
        std::string field = c.tools;
        field.resize(c.name ? 10 : 9, ' ');
        if (!c.name)
            std::snprintf(field.data(), 10, "%9.2f", std::stod(c.tools));
        changeFieldAsAnotherTool(path("SUPPLIER.dbf"), 5, c.name ? 1 : 16, field);
        ErrorLog log;
        setErrorHandler(log.handler());
        EXPECT_TRUE(openIndexed());
        setErrorHandler({});
        ASSERT_TRUE(used());
        EXPECT_TRUE(log.errors.empty()) << log.errors.front().description;
        EXPECT_EQ(recordBytes(path("SUPPLIER.dbf"), 5), told) << "the tool's value was left";
        EXPECT_TRUE(dbf::ownStamp(readFile(path("SUPPLIER.dbf")).data())) << "the header is not the engine's";
        EXPECT_EQ(area().checkOrders(), "");
        ASSERT_TRUE(close());
        EXPECT_FALSE(logLeftAt(path("SUPPLIER.dbf-log")));
        if (HasFailure())
            return;
    }
}

// A station appends five records, a commit each, and is killed; another program then packs the table:
// record 3, deleted before, goes, the records after it move up, the file is cut, and the program
// writes its header with the count one less: dated today, so that its bytes 0-11 are those the
// fourth unit left, with the writer stamp's bytes as they were (the fifth unit's) or zeros; or dated
// another day. Writing the log's units again would put the fifth append back over the packed records
// (its record twice): the open is refused, naming both ways on (the log removed, or the table put
// back as it was), the table and the log kept byte for byte.
TEST_F(OfficeRecoveryTest, AnotherProgramsPackAfterAStationWasKilledIsNeverWrittenOver) {
    struct Case {
        const char* what;
        bool today;
        bool stampZero;
    };
    const Case cases[] = {
        {"dated today, the stamp's bytes as they were", true, false},
        {"dated today, the stamp's bytes zeros", true, true},
        {"dated another day", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        removeTableFiles();
        makeTable();
        // With its index, which holds the table's state only where every write of the table kept it.
        ASSERT_TRUE(openIndexed());
        ASSERT_TRUE(area().goTo(3) && area().lockRecord(3) && area().deleteMark() && area().commit());
        ASSERT_TRUE(close());
        ASSERT_NO_FATAL_FAILURE(killAfter([] {
            for (const char* name : {"NEW1", "NEW2", "NEW3", "NEW4", "NEW5"})
                if (!appendName(name))
                    return false;
            return true;
        }));
        std::string log = readFile(path("SUPPLIER.dbf-log"));
        std::string bytes = readFile(path("SUPPLIER.dbf"));
        size_t header = dbf::get16(&bytes[dbf::kOffHeaderLength]);
        size_t length = dbf::get16(&bytes[dbf::kOffRecordLength]);
        uint32_t count = dbf::get32(&bytes[dbf::kOffCount]);
        ASSERT_EQ(count, 15u);
        bytes.erase(header + 2 * length, length);
        bytes.resize(header + (count - 1) * length);
        bytes.push_back(dbf::kEndOfFile);
        dbf::put32(&bytes[dbf::kOffCount], count - 1);
        if (!c.today)
            bytes[dbf::kOffDate + 2] = char(bytes[dbf::kOffDate + 2] == 1 ? 2 : 1);
        if (c.stampZero)
            dbf::put16(&bytes[dbf::kOffWriterStamp], 0);
        writeFile(path("SUPPLIER.dbf"), bytes);
        // Each append outside the file lock is two units: the blank record, then its fields.
        ASSERT_NO_FATAL_FAILURE(expectRefusedAndUnwritten(bytes, "another program", 10));
        const std::vector<Error> errors = openIndexedRefused();
        closeAll();
        ASSERT_FALSE(errors.empty());
        const std::string& says = errors.front().description;
        EXPECT_NE(says.find("remove SUPPLIER.dbf-log"), std::string::npos) << says;
        EXPECT_NE(says.find("open it again"), std::string::npos) << says;
        EXPECT_TRUE(readFile(path("SUPPLIER.dbf-log")) == log) << "the log was changed";
        if (HasFailure())
            return;
    }
}

// A station appends a record with a commit, then three in one commit (its file lock held), and is
// killed; another program then writes a count of 12 records into the header: past what the first
// unit left (11), short of what the last left (14), and no unit's. Those records were not appended
// after every unit: the open is refused and nothing written, rather than the table kept with the
// last unit's records uncounted.
TEST_F(OfficeRecoveryTest, ACountAnotherProgramWroteShortOfTheLastUnitsIsRefused) {
    makeTable();
    ASSERT_NO_FATAL_FAILURE(killAfter([] {
        WorkArea& a = area();
        if (!appendName("ONE") || !a.lockFile())
            return false;
        for (const char* name : {"TWO", "THREE", "FOUR"})
            if (!a.appendBlank() || !a.fieldPut("LIEFNAME", std::string(name)))
                return false;
        if (!a.commit())
            return false;
        a.unlockAll();
        return true;
    }));
    std::string bytes = readFile(path("SUPPLIER.dbf"));
    ASSERT_EQ(dbf::get32(&bytes[dbf::kOffCount]), 14u);
    dbf::put32(&bytes[dbf::kOffCount], 12);
    writeFile(path("SUPPLIER.dbf"), bytes);
    // The first append two units (the blank record, then its fields), the batch one.
    expectRefusedAndUnwritten(bytes, "another program", 3);
}

// A station appends a record with a commit and is killed; the table then ends right before the
// end-of-file byte the unit wrote after the record (another tool took it off: some write none). The
// next opener writes it again past the file's end.
TEST_F(OfficeRecoveryTest, TheEndOfFileByteIsWrittenAgainWhereTheFileEndsRightBeforeIt) {
    makeTable();
    ASSERT_NO_FATAL_FAILURE(killAfter([] { return appendName("APPENDED"); }));
    std::string bytes = readFile(path("SUPPLIER.dbf"));
    ASSERT_EQ(bytes.back(), dbf::kEndOfFile);
    bytes.pop_back();
    writeFile(path("SUPPLIER.dbf"), bytes);
    ASSERT_TRUE(openIndexed());
    expectName(11, "APPENDED");
    ASSERT_TRUE(close());
    std::string written = readFile(path("SUPPLIER.dbf"));
    EXPECT_EQ(written.size(), bytes.size() + 1);
    EXPECT_EQ(written.back(), dbf::kEndOfFile);
}

// Another program cuts the table short below the records that stations then write past the cut: each
// write under way makes the file long again, with zeros from the cut up to it, which the file system
// keeps as a hole where whole blocks are zeros. Two stations wrote the last two records whole again,
// or one station's batch the last 500 in one write. The open finds the zeros where deletion flags
// belong and refuses the table, saying so.
TEST_F(OfficeRecoveryTest, ZerosInTheMiddleOfATableCutShortAndWrittenPastAreRefusedAtTheOpen) {
    struct Case {
        const char* what;
        uint32_t records;
        uint32_t cut;                                        // the first record cut away
        std::vector<std::pair<uint32_t, uint32_t>> written;  // first and last record of each write
    };
    const Case cases[] = {
        {"two stations wrote the last two records", 300, 100, {{299, 299}, {300, 300}}},
        {"a batch wrote the last 500 records", 1000, 200, {{501, 1000}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        removeTableFiles();
        ASSERT_TRUE(createTable("SUPPLIER", supplierFields()));
        ASSERT_TRUE(open("SUPPLIER", OpenOptions().setShared(false)));
        for (uint32_t i = 1; i <= c.records; ++i)
            ASSERT_TRUE(area().appendBlank() && area().fieldPut("LIEFNAME", "S" + std::to_string(i)));
        ASSERT_TRUE(close());
        std::string bytes = readFile(path("SUPPLIER.dbf"));
        size_t header = dbf::get16(&bytes[dbf::kOffHeaderLength]);
        size_t length = dbf::get16(&bytes[dbf::kOffRecordLength]);
        auto at = [&](uint32_t recno) { return header + (recno - 1) * length; };
        ASSERT_EQ(::truncate(path("SUPPLIER.dbf").c_str(), off_t(at(c.cut))), 0);
        int fd = ::open(path("SUPPLIER.dbf").c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        for (auto [first, last] : c.written) {
            size_t n = at(last + 1) - at(first) + (last == c.records ? 1 : 0);
            ASSERT_EQ(::pwrite(fd, &bytes[at(first)], n, off_t(at(first))), ssize_t(n));
        }
        ::close(fd);
        ErrorLog log;
        setErrorHandler(log.handler());
        EXPECT_FALSE(open("SUPPLIER"));
        setErrorHandler({});
        closeAll();
        ASSERT_FALSE(log.errors.empty());
        EXPECT_EQ(log.errors.front().genCode, gen::kCorruption);
        EXPECT_NE(log.errors.front().description.find("cut short"), std::string::npos)
            << log.errors.front().description;
        if (HasFailure())
            return;
    }
}

// A log of an engine before this one, rewritten into its format from one this engine wrote: its
// records name no writer ('4'), and before that its table entries did not tell what the bytes held
// before their unit either ('3').
void asPreviousFormat(const std::string& log, char format) {
    std::string bytes = readFile(log);
    bytes[7] = format;
    uint64_t sum = logChecksum(std::string_view(bytes).substr(0, 56));
    std::memcpy(&bytes[56], &sum, 8);
    writeFile(log, bytes);
    for (size_t n = 0; n < recordOffsets(bytes).size(); ++n)
        rewriteRecord(log, n, [format](std::string& body) {
            body.erase(0, kRecordWriter);
            if (format == '4')
                return;
            std::vector<size_t> entries = fileTableEntries(body, 0);
            std::vector<uint8_t> kinds;
            for (size_t i = 0; i + 1 < entries.size(); ++i)
                kinds.push_back(uint8_t(body[entries[i]]));
            size_t at = entries.back();
            uint32_t count = 0;
            std::memcpy(&count, &body[at], 4);
            at += 4;
            for (uint32_t i = 0; i < count; ++i) {
                uint32_t file = 0;
                uint32_t length = 0;
                std::memcpy(&file, &body[at], 4);
                std::memcpy(&length, &body[at + 12], 4);
                at += 16;
                if (kinds.at(file) == 0) {
                    uint32_t found = 0;
                    std::memcpy(&found, &body[at + 8], 4);
                    body.erase(at, 12 + size_t(found));
                }
                at += length;
            }
            ASSERT_EQ(at, body.size());
        });
}

// A site upgrading after a crash: the log an engine before this one left (its records naming no
// writer, or also without what their table entries found), holding a committed unit the crash lost
// from the files, or holding none since its checkpoint. The next opener completes the unit as that
// engine did; the next unit starts a log of this format, which a later crash recovers from.
TEST_F(OfficeRecoveryTest, ALogOfThePreviousFormatIsCompletedAndTheNextUnitStartsOneOfThisFormat) {
    for (auto [format, holdsUnit] :
         {std::pair{'3', true}, std::pair{'3', false}, std::pair{'4', true}, std::pair{'4', false}}) {
        SCOPED_TRACE(std::string("VOROLOG") + format + (holdsUnit ? ", holding a unit" : ", holding none"));
        removeTableFiles();
        makeTable();
        uint64_t size = setLogCheckpointSize(holdsUnit ? logCheckpointSize() : 1);
        ASSERT_NO_FATAL_FAILURE(killAfterCommittingKept());
        setLogCheckpointSize(size);
        if (holdsUnit)
            loseUnflushedWrites();
        std::string log = path("SUPPLIER.dbf-log");
        ASSERT_NO_FATAL_FAILURE(asPreviousFormat(log, format));
        ASSERT_EQ(readFile(log).substr(0, 8), std::string("VOROLOG") + format);
        ASSERT_TRUE(openIndexed());
        expectName(1, "KEPT");
        ASSERT_TRUE(commitName(2, "NEXT"));
        EXPECT_EQ(readFile(log).substr(0, 8), "VOROLOG5");
        // The machine crashes again: the new log completes the new unit. A machine loses what its
        // kernel held only with a restart: the unit is written in the run before it (within one run
        // the files put back are another program's copy, under which a finished unit stays).
        flushedTable_ = readFile(path("SUPPLIER.dbf"));
        flushedIndex_ = readFile(index_);
        runOn(thisMachineBeforeARestart());
        ASSERT_TRUE(commitName(3, "THIRD"));
        std::string kept = readFile(log);
        closeAll();
        runOn(thisMachineNow());
        loseUnflushedWrites();
        writeFile(log, kept);
        ASSERT_TRUE(openIndexed());
        expectName(1, "KEPT");
        expectName(2, "NEXT");
        expectName(3, "THIRD");
        EXPECT_EQ(area().checkOrders(), "");
        ASSERT_TRUE(close());
        if (HasFailure())
            return;
    }
}

// A copy of the folder taken while a station works, file by file: the table before a change of a
// key, the index after it, the log last. Opened on the same machine, it recovers into its own files:
// table and index agree, and the original is untouched.
TEST_F(OfficeRecoveryTest, ACopyTakenWhileAStationWorksRecoversIntoItself) {
    makeTable();
    std::string copy = dir_ + "/copy";
    fs::create_directories(copy);
    Pipe says;
    Pipe goes;
    pid_t writer = spawn([&] {
        says.closeRead();
        goes.closeWrite();
        if (!openIndexed() || !commitName(1, "FIRST"))
            return false;
        says.putLine("1");
        goes.get();
        if (!commitName(2, "SECOND"))
            return false;
        says.putLine("2");
        goes.get();
        return close();
    });
    says.closeWrite();
    goes.closeRead();
    ASSERT_EQ(says.getLine().value_or("gone"), "1");
    fs::copy_file(path("SUPPLIER.dbf"), copy + "/SUPPLIER.dbf");
    goes.put('g');
    ASSERT_EQ(says.getLine().value_or("gone"), "2");
    fs::copy_file(path("BYNAME.ntx"), copy + "/BYNAME.ntx");
    fs::copy_file(path("SUPPLIER.dbf-log"), copy + "/SUPPLIER.dbf-log");
    std::map<std::string, std::string> original;
    for (const char* f : {"SUPPLIER.dbf", "BYNAME.ntx", "SUPPLIER.dbf-log"})
        original[f] = readFile(path(f));
    settings::setDefaultPath(copy);
    index_ = copy + "/BYNAME.ntx";
    ErrorLog log;
    setErrorHandler(log.handler());
    ASSERT_TRUE(openIndexed()) << (log.errors.empty() ? "" : log.errors.back().description);
    EXPECT_EQ(area().checkOrders(), "");
    expectName(1, "FIRST");
    expectName(2, "SECOND");
    setErrorHandler({});
    ASSERT_TRUE(close());
    settings::setDefaultPath(dir_);
    for (const auto& [name, bytes] : original)
        EXPECT_TRUE(readFile(path(name)) == bytes) << name << " of the original changed";
    goes.put('c');
    EXPECT_EQ(exitStatus(writer), 0);
}

// The log lies in a folder every member of the group may write: it is made with the table's
// permission bits and group whatever the maker's umask (a member who made it with umask 022 must not
// shut the others out), never through a link laid under its name (the first commit would overwrite
// the link's target), and an empty one (a full disk while it was being made) is no log: the table
// opens, for reading and for writing, and the last close takes it away.
TEST_F(OfficeRecoveryTest, TheLogIsMadeLikeTheTableNeverThroughALinkAndAnEmptyOneIsNoLog) {
    const std::string logPath = path("SUPPLIER.dbf-log");
    makeTable();
    // Given while a station has the table open, so that its close records the table as it is: a
    // change of its access beside no station is another program's write.
    ASSERT_TRUE(openIndexed());
    ASSERT_EQ(::chmod(path("SUPPLIER.dbf").c_str(), 0664), 0);
    ASSERT_TRUE(close());
    mode_t before = ::umask(022);
    ASSERT_TRUE(openIndexed());
    ASSERT_TRUE(commitName(1, "MADE"));
    struct stat table {};
    struct stat log {};
    ASSERT_EQ(::stat(path("SUPPLIER.dbf").c_str(), &table), 0);
    ASSERT_EQ(::lstat(logPath.c_str(), &log), 0);
    EXPECT_EQ(log.st_mode & 0777, 0664u);
    EXPECT_EQ(log.st_gid, table.st_gid);
    ASSERT_TRUE(close());
    ::umask(before);

    writeFile(path("VICTIM"), "untouched");
    // Renamed over the log the last close kept, as anyone who may write the folder can.
    fs::create_symlink(path("VICTIM"), logPath + ".laid");
    fs::rename(logPath + ".laid", logPath);
    ErrorLog errors;
    setErrorHandler(errors.handler());
    // Refused where the log is first met: at the open, or at the first change.
    EXPECT_FALSE(openIndexed() && commitName(2, "LINKED"));
    ASSERT_FALSE(errors.errors.empty());
    EXPECT_EQ(errors.errors.front().genCode, gen::kCorruption) << errors.errors.front().description;
    setErrorHandler({});
    closeAll();
    EXPECT_EQ(readFile(path("VICTIM")), "untouched");
    fs::remove(logPath);

    writeFile(logPath, "");
    ASSERT_TRUE(openIndexed("SUPPLIER", true));
    expectName(1, "MADE");
    ASSERT_TRUE(close());
    ASSERT_TRUE(openIndexed());
    ASSERT_TRUE(commitName(2, "AFTER"));
    ASSERT_TRUE(close());
    EXPECT_FALSE(logLeftAt(logPath));
}

}  // namespace
}  // namespace host::db::test
