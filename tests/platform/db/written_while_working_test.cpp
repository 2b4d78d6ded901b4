// Another program's write of a table while stations work with it is found at the next open that may
// write, whoever opened first: a reader opening first changes nothing, a station that may write
// opening while another works takes no index unchecked (also once the stations' session began, and
// from a second area of the same process), and a pack with a station's save after it is
// found once the stations closed. Nothing a user who may only read can lock turns any of it off; a
// write within the time stamp's granule of the last close is not taken for none; and the first commit
// after an open writes and syncs no index it does not change.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/db/dbf_format.h"
#include "platform/db/stale_indexes.h"
#include "tests/platform/db/db_test_support.h"
#include "tests/platform/db/index_station.h"
#include "tests/platform/db/perl_pack.h"
#include "tests/platform/db/process_test_support.h"
#include "tests/platform/db/state_record.h"
#include "tests/platform/db/tool_edits.h"

namespace host::db::test {
namespace {

namespace fs = std::filesystem;

class WrittenWhileWorkingTest : public RecordedSuppliersTest {
protected:
    void removeFiles() {
        for (const char* f : {"LIEF.dbf", "BYNAME.ntx", "LIEF.dbf-log", "LIEF.dbf-stale", "LIEF.dbf-state"})
            fs::remove(path(f));
    }
    void packByPerl() { runProgram({"perl", "-e", kPerlAppendDeleteAndPack, path("LIEF.dbf")}); }
    static std::string openError() { return openWithIndexError("LIEF", "BYNAME"); }
    // Built again, the index holds every supplier once, the one the pack appended among them.
    void expectEverySupplierOnceAfterTheBuild() {
        ASSERT_TRUE(open("LIEF"));
        ASSERT_TRUE(area().createIndex("BYNAME", "BYNAME", "LIEFNAME"));
        std::string walked;
        int steps = 0;
        for (area().goTop(); !area().eof() && ++steps < 50; area().skip()) {
            std::string name = area().fieldGet("LIEFNAME").text();
            walked += name.substr(0, name.find_last_not_of(' ') + 1) + " ";
        }
        EXPECT_EQ(walked, "ALPHA BRAUN ENDE ENDX FISCH KRAUSE LANGE MEIER OTTO WOLF ");
        closeAll();
    }

    // Another program files WOLF as WOLG in BYNAME: through a description of its own, or in a copy
    // renamed over the index.
    void fileWolfAsWolg(bool renameOver) {
        std::string bytes = readFile(path("BYNAME.ntx"));
        std::vector<size_t> keys;
        for (size_t at = bytes.find("WOLF      "); at != std::string::npos; at = bytes.find("WOLF      ", at + 1))
            keys.push_back(at);
        ASSERT_FALSE(keys.empty());
        if (renameOver) {
            for (size_t at : keys)
                bytes[at + 3] = 'G';
            writeFile(path("BYNAME.new"), bytes);
            fs::rename(path("BYNAME.new"), path("BYNAME.ntx"));
            return;
        }
        int fd = ::open(path("BYNAME.ntx").c_str(), O_WRONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        for (size_t at : keys)
            EXPECT_EQ(::pwrite(fd, "G", 1, off_t(at + 3)), 1);
        ::close(fd);
    }
    // The same in place by python3, a program of its own.
    void fileWolfAsWolgByPython() {
        runProgram({"python3", "-c",
                    "import sys\n"
                    "with open(sys.argv[1], 'r+b') as f:\n"
                    "    b = f.read()\n"
                    "    at = b.find(b'WOLF      ')\n"
                    "    assert at >= 0\n"
                    "    while at >= 0:\n"
                    "        f.seek(at + 3); f.write(b'G')\n"
                    "        at = b.find(b'WOLF      ', at + 1)\n",
                    path("BYNAME.ntx")});
    }
    // Another program files WOLF as WOLG in BYNAME as the station's next flush of the log begins.
    void fileWolfAsWolgAtTheLogsFlush(bool renameOver, bool& written) {
        written = false;
        setFaultInjector([this, renameOver, &written](const char* operation, const std::string& file) {
            if (!written && std::string(operation) == "sync" && file == path("LIEF.dbf-log")) {
                written = true;
                if (renameOver)
                    fileWolfAsWolg(true);
                else
                    fileWolfAsWolgByPython();
            }
            return true;
        });
    }
    // Where the next open compares BYNAME it refuses it; built again, it files WOLF as the table holds it.
    void expectTheIndexComparedAndWolfFoundOnceBuilt() {
        EXPECT_EQ(openError(), refused_) << "the index taken without a comparison";
        ASSERT_TRUE(open("LIEF"));
        ASSERT_TRUE(area().createIndex("BYNAME", "BYNAME", "LIEFNAME"));
        EXPECT_TRUE(area().seek(Value(std::string("WOLF"))));
        EXPECT_EQ(area().recno(), 10u);
        EXPECT_FALSE(area().seek(Value(std::string("WOLG"))));
        closeAll();
    }
    // The change time of the file the live part of the stations' record names so, as the stations'
    // writes left it; 0 without one.
    int64_t liveChangeTimeOf(const std::string& name) {
        DbFile table = DbFile::open(path("LIEF.dbf"), OpenMode::ReadOnly);
        StateFile state = StateFile::openFor(path("LIEF.dbf"), table, false);
        StateSlot* slot = state.isOpen() ? state.find(name) : nullptr;
        return slot ? slot->lastWrittenRef().load() : 0;
    }

    const std::string refused_ = std::to_string(gen::kCorruption) + " " + std::to_string(ESTALE);
};

// A reader (an output's lookup, in a process of its own) has the table open with the index, first;
// Perl's XBase packs. The station that then opens the table to write refuses the index before any
// key is looked up in it, and notes it.
TEST_F(WrittenWhileWorkingTest, AReaderOpeningFirstChangesNothing) {
    ASSERT_NO_FATAL_FAILURE(makeSuppliers());
    Pipe said, go;
    pid_t reader = spawn([&] {
        if (!open("LIEF", OpenOptions().setReadOnly(true)) || !area().addIndex("BYNAME"))
            return false;
        said.put('o');
        return go.get() == 'e';
    });
    ASSERT_EQ(said.get(), 'o');
    packByPerl();
    EXPECT_EQ(openError(), refused_);
    EXPECT_EQ(StaleIndexes::read(path("LIEF.dbf")), std::vector<std::string>{"BYNAME.ntx"});
    go.put('e');
    EXPECT_EQ(exitStatus(reader), 0);
    expectEverySupplierOnceAfterTheBuild();
}

// A station that may write works with the table (in a process of its own) when another program
// writes it: a key renamed in place with the header put back, or a pack. A second station that opens
// the table to write meanwhile compares the index before it takes it up, and refuses it; the first
// station then meets the other program's write where it reads the renamed record.
TEST_F(WrittenWhileWorkingTest, AStationThatMayWriteOpeningWhileAnotherWorksTakesNoIndexUnchecked) {
    for (bool pack : {false, true}) {
        SCOPED_TRACE(pack ? "a pack" : "a key renamed in place, the header put back");
        ASSERT_NO_FATAL_FAILURE(makeSuppliers());
        Station first(path("LIEF.dbf"), "BYNAME");
        ASSERT_TRUE(first.opened());
        if (pack)
            packByPerl();
        else
            renameFifthByPerlKeepingTheHeader(path("LIEF.dbf"));
        EXPECT_EQ(openError(), refused_);
        EXPECT_EQ(first.ask("close"), "done");
        EXPECT_EQ(first.end(), 0);
        EXPECT_EQ(recordedFiles(path("LIEF.dbf")), "") << "the table as another program left it recorded";
        removeFiles();
        if (HasFailure())
            return;
    }
}

// The same once the stations' session has begun (the first station saved before the other program's
// write), and from a second area of this very process as well as from another station: Perl's XBase
// appends a supplier without its key, or renames one in place with the header put back, and the
// first station may have looked (a walk, a seek) since. A second area that may write, opened then,
// compares the index before it takes it up and refuses it, and tells the other program's write: what
// the session knew to fit says nothing of a table another program wrote since.
TEST_F(WrittenWhileWorkingTest, AnOpenThatMayWriteAfterTheStationsBeganTakesNoIndexUnchecked) {
    struct Case {
        const char* name;
        bool inThisProcess;
        bool saved;
        bool looked;
        bool append;
    } cases[] = {
        {"this process, saved, an append", true, true, false, true},
        {"this process, saved, an append, looked at since", true, true, true, true},
        {"this process, saved, a rename", true, true, false, false},
        {"this process, nothing saved, an append", true, false, false, true},
        {"another station, saved, an append, looked at since", false, true, true, true},
        {"another station, saved, a rename", false, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(makeSuppliers());
        std::optional<Station> station;
        if (c.inThisProcess) {
            select(1);
            ASSERT_TRUE(open("LIEF", OpenOptions().setNewArea(false)) && area().addIndex("BYNAME"));
            if (c.saved) {
                ASSERT_TRUE(area().goTo(2) && area().lockRecord(2) &&
                            area().fieldPut("PREIS", Value(Number{2.0, 2})) && area().commit());
                area().unlockAll();
            }
        } else {
            station.emplace(path("LIEF.dbf"), "BYNAME");
            ASSERT_TRUE(station->opened());
            if (c.saved) {
                EXPECT_EQ(station->ask("price 2"), "done");
            }
        }
        if (c.append)
            runProgram({"perl", "-e",
                        "use XBase; my $t = XBase->new($ARGV[0]) or die XBase->errstr; "
                        "my (undef, @f) = $t->get_record(0); "
                        "$t->set_record($t->last_record + 1, 'FREMD', @f[1 .. $#f]) or die $t->errstr; $t->close;",
                        path("LIEF.dbf")});
        else
            renameFifthByPerlKeepingTheHeader(path("LIEF.dbf"));
        // The look may meet the write or not: what it finds is the first station's.
        if (c.looked && c.inThisProcess) {
            area().goTop();
            area().skip();
            area().seek(Value(std::string("WOLF")));
        } else if (c.looked) {
            EXPECT_NE(station->ask("walk"), "gone");
            EXPECT_NE(station->ask("seek WOLF"), "gone");
        }
        ErrorLog log;
        setErrorHandler(log.handler());
        select(2);
        EXPECT_TRUE(open("LIEF", OpenOptions().setNewArea(false)));
        EXPECT_FALSE(area().addIndex("BYNAME")) << "the index taken up without a comparison";
        EXPECT_TRUE(area().writtenByOthers());
        setErrorHandler({});
        EXPECT_EQ(log.errors.empty() ? std::string("no error")
                                     : std::to_string(log.errors.front().genCode) + " " +
                                           std::to_string(log.errors.front().osCode),
                  refused_);
        closeAll();
        if (station) {
            EXPECT_EQ(station->ask("close"), "done");
            EXPECT_EQ(station->end(), 0);
        }
        removeFiles();
        if (HasFailure())
            return;
    }
}

// Two stations work; Perl's XBase packs the table (the count and the file's length as before); one
// station saves a price after it, or none does; both close, in either order. The last close finds
// the table not as the stations' own last write left it and records nothing: the next open refuses
// the index, and built again it finds the supplier the pack appended.
TEST_F(WrittenWhileWorkingTest, APackWhileStationsWorkIsFoundAtTheNextOpenAfterTheyClosed) {
    for (bool saveAfter : {true, false})
        for (bool firstClosesFirst : {true, false}) {
            SCOPED_TRACE(std::string(saveAfter ? "a save after the pack" : "no save after it") +
                         (firstClosesFirst ? ", the first closes first" : ", the second closes first"));
            ASSERT_NO_FATAL_FAILURE(makeSuppliers());
            Station a(path("LIEF.dbf"), "BYNAME");
            Station b(path("LIEF.dbf"), "BYNAME");
            ASSERT_TRUE(a.opened() && b.opened());
            EXPECT_EQ(a.ask("price 2"), "done");
            packByPerl();
            if (saveAfter) {
                EXPECT_EQ(b.ask("price 1"), "done");
            }
            Station& closesFirst = firstClosesFirst ? a : b;
            Station& closesLast = firstClosesFirst ? b : a;
            EXPECT_EQ(closesFirst.ask("close"), "done");
            EXPECT_EQ(closesLast.ask("close"), "done");
            EXPECT_EQ(a.end(), 0);
            EXPECT_EQ(b.end(), 0);
            EXPECT_EQ(recordedFiles(path("LIEF.dbf")), "");
            EXPECT_EQ(openError(), refused_);
            expectEverySupplierOnceAfterTheBuild();
            removeFiles();
            if (HasFailure())
                return;
        }
}

// A station alone with its table writes records in place without a look at the table's change time
// before or after each write: nobody else can open the file meanwhile without ending its lease, whose
// end looks first. Perl's XBase renames a key in place (the header put back) after two such writes,
// and the station writes once more, or closes at once: its close records nothing, and the next open
// refuses the index.
TEST_F(WrittenWhileWorkingTest, AnotherProgramsWriteAfterWritesOfAStationAloneWithItsTableIsFound) {
    for (bool writeAfter : {true, false}) {
        SCOPED_TRACE(writeAfter ? "a write of the station after it" : "the station closes after it");
        ASSERT_NO_FATAL_FAILURE(makeSuppliers());
        Station alone(path("LIEF.dbf"), "BYNAME");
        ASSERT_TRUE(alone.opened());
        EXPECT_EQ(alone.ask("note 2"), "done");
        EXPECT_EQ(alone.ask("note 3"), "done");
        renameFifthByPerlKeepingTheHeader(path("LIEF.dbf"));
        if (writeAfter) {
            EXPECT_EQ(alone.ask("note 4"), "done");
        }
        EXPECT_EQ(alone.ask("close"), "done");
        EXPECT_EQ(alone.end(), 0);
        EXPECT_EQ(recordedFiles(path("LIEF.dbf")), "") << "the table as another program left it recorded";
        EXPECT_EQ(openError(), refused_);
        removeFiles();
        if (HasFailure())
            return;
    }
}

// The same station's writes within its lease are the stations' own for a second station that opens
// the table meanwhile: it finds the table as they left it, and the last close records it.
TEST_F(WrittenWhileWorkingTest, WritesOfAStationAloneWithItsTableAreItsOwnForTheNextStation) {
    ASSERT_NO_FATAL_FAILURE(makeSuppliers());
    Station first(path("LIEF.dbf"), "BYNAME");
    ASSERT_TRUE(first.opened());
    EXPECT_EQ(first.ask("note 2"), "done");
    EXPECT_EQ(first.ask("note 3"), "done");
    Station second(path("LIEF.dbf"), "BYNAME");
    ASSERT_TRUE(second.opened());
    EXPECT_EQ(second.ask("others"), "as left");
    EXPECT_EQ(first.ask("note 4"), "done");
    EXPECT_EQ(second.ask("note 5"), "done");
    EXPECT_EQ(first.ask("others"), "as left");
    EXPECT_EQ(first.ask("close"), "done");
    EXPECT_EQ(second.ask("close"), "done");
    EXPECT_EQ(first.end(), 0);
    EXPECT_EQ(second.end(), 0);
    EXPECT_EQ(recordedFiles(path("LIEF.dbf")), "LIEF.dbf BYNAME.ntx");
}

// A station that opened its table exclusively holds its lease too, and looks at the table's change
// time neither before nor after its units' writes once it looked under the lease: its lock keeps other
// stations out, and the lease every other program. After two units Perl's XBase renames a supplier in
// place (the header put back), or a copy it renamed so before the station opened is renamed over the
// table (which ends no lease: the name is asked at each unit); the station makes one more unit, or
// closes at once. The next open refuses the index, and where the table was written in place its
// close records nothing.
TEST_F(WrittenWhileWorkingTest, AnotherProgramsWriteOfATableAStationHoldsExclusivelyIsFound) {
    const std::string renamedAway = std::to_string(gen::kRead) + " " + std::to_string(ESTALE);
    for (bool renameOver : {false, true})
        for (bool writeAfter : {true, false}) {
            SCOPED_TRACE(std::string(renameOver ? "a copy renamed over the table" : "written in place") +
                         (writeAfter ? ", a unit of the station after it" : ", the station closes after it"));
            ASSERT_NO_FATAL_FAILURE(makeSuppliers());
            if (renameOver) {
                fs::copy_file(path("LIEF.dbf"), path("LIEF.new"));
                renameFifthByPerlKeepingTheHeader(path("LIEF.new"));
            }
            Station alone(path("LIEF.dbf"), "BYNAME", true);
            ASSERT_TRUE(alone.opened());
            EXPECT_EQ(alone.ask("price 2"), "done");
            EXPECT_EQ(alone.ask("price 3"), "done");
            if (renameOver)
                fs::rename(path("LIEF.new"), path("LIEF.dbf"));
            else
                renameFifthByPerlKeepingTheHeader(path("LIEF.dbf"));
            if (writeAfter) {
                EXPECT_EQ(alone.ask("price 4"), renameOver ? renamedAway : "done");
            }
            alone.ask("close");
            EXPECT_EQ(alone.end(), 0);
            if (!renameOver) {
                EXPECT_EQ(recordedFiles(path("LIEF.dbf")), "")
                    << "the table as another program left it recorded";
            }
            EXPECT_EQ(openError(), refused_);
            removeFiles();
            if (HasFailure())
                return;
        }
}

// The writes of a station that holds its table exclusively stay its own when another opens the
// table meanwhile, which ends the lease: another station, refused at once as the table is in use,
// and a program that only reads it (a backup). The station writes on and closes: its close records
// the table and the index, and the next open takes the index.
TEST_F(WrittenWhileWorkingTest, WritesOfAStationHoldingItsTableExclusivelyAreItsOwnWhenOthersOpenIt) {
    ASSERT_NO_FATAL_FAILURE(makeSuppliers());
    Station alone(path("LIEF.dbf"), "BYNAME", true);
    ASSERT_TRUE(alone.opened());
    EXPECT_EQ(alone.ask("price 2"), "done");
    EXPECT_EQ(alone.ask("price 3"), "done");
    ErrorLog log;
    setErrorHandler(log.handler());
    EXPECT_FALSE(open("LIEF"));
    setErrorHandler({});
    ASSERT_EQ(log.errors.size(), 1u);
    EXPECT_EQ(log.errors.front().genCode, gen::kSharing);
    EXPECT_EQ(log.errors.front().osCode, EACCES);
    EXPECT_EQ(alone.ask("price 4"), "done");
    EXPECT_FALSE(readFile(path("LIEF.dbf")).empty());
    EXPECT_EQ(alone.ask("rename 5 OMEGA"), "done");
    EXPECT_EQ(alone.ask("others"), "as left");
    EXPECT_EQ(alone.ask("close"), "done");
    EXPECT_EQ(alone.end(), 0);
    EXPECT_EQ(recordedFiles(path("LIEF.dbf")), "LIEF.dbf BYNAME.ntx");
    EXPECT_EQ(openError(), "");
}

// A station alone with its table (shared, or opened exclusively) knows its size from its last unit
// and asks it no more while its lease lasts: nobody else can open the file, or cut it by its name,
// without ending the lease. After two saves that append, another program cuts the last record's last
// bytes off by the table's name (its flag kept, the count as it was); the station's next unit, a save
// that appends or a rename alone, is refused as the cut's read error, and nothing is written past it.
TEST_F(WrittenWhileWorkingTest, ACutOfTheTableOfAStationAloneWithItIsFound) {
    const std::string cutShort = std::to_string(gen::kRead) + " " + std::to_string(ESTALE);
    for (bool exclusive : {false, true})
        for (const char* unit : {"save 4 BERTA", "rename 4 BERTA"}) {
            SCOPED_TRACE(std::string(exclusive ? "opened exclusively, " : "shared, ") + unit);
            ASSERT_NO_FATAL_FAILURE(makeSuppliers());
            Station alone(path("LIEF.dbf"), "BYNAME", exclusive);
            ASSERT_TRUE(alone.opened());
            EXPECT_EQ(alone.ask("save 2 ANNA"), "done");
            EXPECT_EQ(alone.ask("save 3 ZORA"), "done");
            const uint64_t cut = fs::file_size(path("LIEF.dbf")) - 3;
            runProgram({"perl", "-e", "truncate($ARGV[0], $ARGV[1]) or die \"truncate: $!\"", path("LIEF.dbf"),
                        std::to_string(cut)});
            EXPECT_EQ(alone.ask(unit), cutShort);
            EXPECT_EQ(fs::file_size(path("LIEF.dbf")), cut) << "written past the cut";
            alone.ask("close");
            EXPECT_EQ(alone.end(), 0);
            removeFiles();
            if (HasFailure())
                return;
        }
}

// A station that writes an index again and again holds a lease on it and looks at its change time
// neither before nor after each write: nobody else can open the file meanwhile without ending the
// lease, whose end looks first. After three units that write it (the first two looked at, the third
// not) another program files WOLF as WOLG in the index, in place through a description of its own,
// or in a copy renamed over it (which ends no lease: the name is asked at each unit); the station
// makes one more unit, or closes at once. Its close records no index, and the next open refuses it.
// The same where the station opened the table exclusively.
TEST_F(WrittenWhileWorkingTest, AnotherProgramsWriteOfAnIndexAStationWritesAgainAndAgainIsFound) {
    for (bool exclusive : {false, true})
        for (bool renameOver : {false, true})
            for (bool writeAfter : {true, false}) {
                SCOPED_TRACE(
                    std::string(exclusive ? "opened exclusively, " : "shared, ") +
                    (renameOver ? "a copy renamed over the index" : "written in place") +
                    (writeAfter ? ", a write of the station after it" : ", the station closes after it"));
                ASSERT_NO_FATAL_FAILURE(makeSuppliers());
                Station alone(path("LIEF.dbf"), "BYNAME", exclusive);
                ASSERT_TRUE(alone.opened());
                EXPECT_EQ(alone.ask("rename 2 ANNA"), "done");
                EXPECT_EQ(alone.ask("rename 3 ZORA"), "done");
                EXPECT_EQ(alone.ask("rename 4 BERTA"), "done");
                ASSERT_NO_FATAL_FAILURE(fileWolfAsWolg(renameOver));
                // A change of no key: the unit writes the index only the bytes that bind it to the table,
                // and the page the other program wrote stays as it left it.
                if (writeAfter)
                    alone.ask("price 1");
                EXPECT_EQ(alone.ask("close"), "done");
                EXPECT_EQ(alone.end(), 0);
                EXPECT_EQ(recordedFiles(path("LIEF.dbf")).find("BYNAME"), std::string::npos)
                    << "the index as another program left it recorded";
                EXPECT_EQ(openError(), refused_);
                removeFiles();
                if (HasFailure())
                    return;
            }
}

// The same station's writes of the index within its lease are the stations' own for whoever opens
// the index next: once another program only read it, the live part holds the change time the
// station's writes left, so that a second station takes the index up without a comparison; both
// write it, and the last close records it.
TEST_F(WrittenWhileWorkingTest, WritesOfAStationAloneWithAnIndexAreItsOwnForTheNextStation) {
    ASSERT_NO_FATAL_FAILURE(makeSuppliers());
    Station first(path("LIEF.dbf"), "BYNAME");
    ASSERT_TRUE(first.opened());
    EXPECT_EQ(first.ask("rename 2 ANNA"), "done");
    EXPECT_EQ(first.ask("rename 3 ZORA"), "done");
    EXPECT_EQ(first.ask("rename 4 BERTA"), "done");
    EXPECT_FALSE(readFile(path("BYNAME.ntx")).empty());
    // The lease's end publishes just after it lets the reader in.
    int64_t published = 0;
    const int64_t now = factsAt(path("BYNAME.ntx").c_str()).changeTime;
    for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
         published != now && std::chrono::steady_clock::now() < until; std::this_thread::yield())
        published = liveChangeTimeOf("BYNAME.ntx");
    EXPECT_EQ(published, now) << "the station's writes left unexplained in the live part";
    Station second(path("LIEF.dbf"), "BYNAME");
    ASSERT_TRUE(second.opened());
    EXPECT_EQ(second.ask("others"), "as left");
    EXPECT_EQ(first.ask("rename 6 CARLA"), "done");
    EXPECT_EQ(second.ask("rename 7 DORA"), "done");
    EXPECT_EQ(first.ask("rename 8 EMMA"), "done");
    EXPECT_EQ(first.ask("close"), "done");
    EXPECT_EQ(second.ask("close"), "done");
    EXPECT_EQ(first.end(), 0);
    EXPECT_EQ(second.end(), 0);
    EXPECT_EQ(recordedFiles(path("LIEF.dbf")), "LIEF.dbf BYNAME.ntx");
    EXPECT_EQ(openError(), "");
}

// A station alone with its table writes its index again and again, under the index's lease and the
// table's. A second station opens the table, which ends the table's lease, and the first is then
// stopped (Ctrl+Z): the second adds the index at once, as the index's lease went with the table's.
TEST_F(WrittenWhileWorkingTest, NoStationWaitsForTheIndexOfAStationStoppedAfterItOpenedTheTable) {
    ASSERT_NO_FATAL_FAILURE(makeSuppliers());
    Station first(path("LIEF.dbf"), "BYNAME");
    ASSERT_TRUE(first.opened());
    EXPECT_EQ(first.ask("rename 2 ANNA"), "done");
    EXPECT_EQ(first.ask("rename 3 ZORA"), "done");
    EXPECT_EQ(first.ask("rename 4 BERTA"), "done");
    ErrorLog log;
    setErrorHandler(log.handler());
    ASSERT_TRUE(open("LIEF"));
    first.stop();
    EXPECT_TRUE(area().addIndex("BYNAME")) << (log.errors.empty() ? "" : log.errors.front().description);
    first.resume();
    EXPECT_TRUE(area().seek(Value(std::string("BERTA"))));
    setErrorHandler({});
    closeAll();
    EXPECT_EQ(first.ask("close"), "done");
    EXPECT_EQ(first.end(), 0);
}

// A user who may only read the table holds read locks, in a process of their own, on the presence
// byte, on the byte that told stations that may write apart before, and on every session byte: no
// station can take a session lock, and none sees another. A station writes and closes: its record
// stands, and another program's pack after it is found at the next open. Two such stations, the first
// closing while the second works, and Perl's pack then, with the second's save after it: nothing
// recorded passes for the table's state, and the next open finds the pack.
TEST_F(WrittenWhileWorkingTest, AReadersLocksTurnNothingOff) {
    for (bool twoStations : {false, true}) {
        SCOPED_TRACE(twoStations ? "two stations, the pack while the second works" : "one station");
        ASSERT_NO_FATAL_FAILURE(makeSuppliers());
        Pipe said, go;
        pid_t outsider = spawn([&] {
            DbFile table = DbFile::open(path("LIEF.dbf"), OpenMode::ReadOnly);
            if (!table.tryLock(dbf::kPresenceLock, 1, false) || !table.tryLock(dbf::kPresenceLock + 66, 1, false) ||
                !table.tryLock(dbf::kSessionLocks, dbf::kSessionLockSpan, false))
                return false;
            said.put('l');
            return go.get() == 'e';
        });
        ASSERT_EQ(said.get(), 'l');
        ASSERT_EQ(dbf::kPresenceLock + 66, dbf::kInPlaceLock + dbf::kInPlaceLocks) << "the byte of writers before";
        std::optional<Station> other;
        if (twoStations) {
            other.emplace(path("LIEF.dbf"), "BYNAME");
            ASSERT_TRUE(other->opened());
        }
        ASSERT_TRUE(open("LIEF"));
        ASSERT_TRUE(area().addIndex("BYNAME"));
        if (twoStations) {
            EXPECT_EQ(other->ask("price 3"), "done");
            EXPECT_EQ(other->ask("close"), "done");
            EXPECT_EQ(other->end(), 0);
            packByPerl();
        }
        ASSERT_TRUE(area().goTo(1) && area().lockRecord(1) && area().fieldPut("PLZ", std::string("11111")) &&
                    area().commit());
        ASSERT_TRUE(close());
        if (twoStations) {
            EXPECT_EQ(recordedFiles(path("LIEF.dbf")), "");
        } else {
            EXPECT_EQ(recordedFiles(path("LIEF.dbf")), "LIEF.dbf BYNAME.ntx");
            packByPerl();
        }
        EXPECT_EQ(openError(), refused_);
        go.put('e');
        EXPECT_EQ(exitStatus(outsider), 0);
        expectEverySupplierOnceAfterTheBuild();
        removeFiles();
        if (HasFailure())
            return;
    }
}

// On a file system of coarse time stamps (whole seconds, here granules of ten minutes, so that a busy
// machine's slow start of Perl stays within one), the last close records the table within the granule
// of its last write, and another program then renames a supplier in place within the same granule,
// the header put back: inode, size and change time are as recorded. The record counts as uncertain,
// and the next open compares the index and refuses it.
TEST_F(WrittenWhileWorkingTest, AWriteWithinTheGranuleOfTheLastCloseIsNotTakenForNone) {
    host::test::coarseChangeTimes(std::chrono::minutes(10));
    ASSERT_NO_FATAL_FAILURE(makeSuppliers());
    const FileFacts recorded = factsAt(path("LIEF.dbf").c_str());
    renameFifthByPerlKeepingTheHeader(path("LIEF.dbf"));
    const FileFacts now = factsAt(path("LIEF.dbf").c_str());
    if (now != recorded)
        GTEST_SKIP() << "the simulated granule ended before the other program's write";
    EXPECT_EQ(openError(), refused_);
    EXPECT_EQ(StaleIndexes::read(path("LIEF.dbf")), std::vector<std::string>{"BYNAME.ntx"});
}

// A commit that changes no key of BYNAME writes the index's binding while the disk writes the log's
// record, and looks at the change time the binding left before the log's flush. Another program files
// WOLF as WOLG in the index as that flush begins (python3 in place, or a copy renamed over the index),
// at the first commit after the open or at the third, when the index's lease spares the look; the
// table shared or opened exclusively. The station closes: the next open compares the index and
// refuses it, and built again it finds WOLF.
TEST_F(WrittenWhileWorkingTest, AnotherProgramsWriteOfAnIndexWhileACommitFlushesItsLogIsFound) {
    struct Case {
        const char* what;
        bool exclusive;
        bool renameOver;
        int commitsBefore;
    };
    const Case cases[] = {
        {"shared, in place, the first commit", false, false, 0},
        {"shared, renamed over, the first commit", false, true, 0},
        {"shared, in place, the third commit", false, false, 2},
        {"exclusive, in place, the first commit", true, false, 0},
        {"exclusive, renamed over, the third commit", true, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(makeSuppliers());
        ASSERT_TRUE(open("LIEF", OpenOptions().setShared(!c.exclusive)));
        ASSERT_TRUE(area().addIndex("BYNAME"));
        for (int i = 0; i <= c.commitsBefore; ++i) {
            bool written = false;
            if (i == c.commitsBefore)
                fileWolfAsWolgAtTheLogsFlush(c.renameOver, written);
            ASSERT_TRUE(area().goTo(3) && area().lockRecord(3) && area().fieldPut("PREIS", 10.0 + i) &&
                        area().commit());
            setFaultInjector({});
            EXPECT_EQ(written, i == c.commitsBefore);
        }
        closeAll();
        EXPECT_EQ(recordedFiles(path("LIEF.dbf")).find("BYNAME"), std::string::npos)
            << "the index as another program left it recorded";
        expectTheIndexComparedAndWolfFoundOnceBuilt();
        removeFiles();
        if (HasFailure())
            return;
    }
}

// The last close looks at the index's name for its record once the log's closing header is flushed.
// Another program files WOLF as WOLG in BYNAME as that flush begins (python3 in place, or a copy
// renamed over the index), after a commit of the station's, the table shared or opened exclusively:
// the next open compares the index and refuses it, and built again it finds WOLF. Where nothing
// writes the index the close records it, and the next open takes it as it is.
TEST_F(WrittenWhileWorkingTest, AnotherProgramsWriteOfAnIndexWhileTheLastCloseFlushesTheLogIsFound) {
    enum class Write { None, InPlace, RenamedOver };
    struct Case {
        const char* what;
        bool exclusive;
        Write write;
    };
    const Case cases[] = {
        {"shared, nothing written", false, Write::None},
        {"shared, in place", false, Write::InPlace},
        {"shared, renamed over", false, Write::RenamedOver},
        {"exclusive, nothing written", true, Write::None},
        {"exclusive, in place", true, Write::InPlace},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(makeSuppliers());
        ASSERT_TRUE(open("LIEF", OpenOptions().setShared(!c.exclusive)));
        ASSERT_TRUE(area().addIndex("BYNAME"));
        ASSERT_TRUE(area().goTo(3) && area().lockRecord(3) && area().fieldPut("PREIS", 12.5) && area().commit());
        bool written = false;
        if (c.write != Write::None)
            fileWolfAsWolgAtTheLogsFlush(c.write == Write::RenamedOver, written);
        closeAll();
        setFaultInjector({});
        EXPECT_EQ(written, c.write != Write::None);
        if (c.write == Write::None) {
            EXPECT_EQ(recordedFiles(path("LIEF.dbf")), "LIEF.dbf BYNAME.ntx");
            EXPECT_EQ(openError(), "");
        } else {
            expectTheIndexComparedAndWolfFoundOnceBuilt();
        }
        removeFiles();
        if (HasFailure())
            return;
    }
}

// The table with four indexes, closed; a station opens it with all of them and commits a change of a
// field no index holds: no index is synced, and each is written only the sixteen bytes that bind it to
// the table's new state (one store each, as every unit does).
TEST_F(WrittenWhileWorkingTest, TheFirstCommitAfterAnOpenWritesAndSyncsNoIndexItDoesNotChange) {
    ASSERT_NO_FATAL_FAILURE(makeSuppliers());
    const std::vector<std::pair<const char*, const char*>> others = {
        {"BYPLZ", "PLZ"}, {"BYPRICE", "STR(PREIS, 9, 2)"}, {"BYDATE", "DTOS(DATUM)"}};
    ASSERT_TRUE(open("LIEF", OpenOptions().setShared(false)));
    for (const auto& [name, key] : others)
        ASSERT_TRUE(area().createIndex(name, name, key));
    ASSERT_TRUE(close());
    ASSERT_TRUE(open("LIEF"));
    for (const char* name : {"BYNAME", "BYPLZ", "BYPRICE", "BYDATE"})
        ASSERT_TRUE(area().addIndex(name));
    std::map<std::string, int> writes, syncs;
    setFaultInjector([&](const char* operation, const std::string& file) {
        std::string name = fs::path(file).filename().string();
        if (std::string(operation) == "write")
            ++writes[name];
        else if (std::string(operation) == "sync")
            ++syncs[name];
        return true;
    });
    ASSERT_TRUE(area().goTo(3) && area().lockRecord(3) && area().fieldPut("AKTIV", true) && area().commit());
    setFaultInjector({});
    for (const char* index : {"BYNAME.ntx", "BYPLZ.ntx", "BYPRICE.ntx", "BYDATE.ntx"}) {
        EXPECT_EQ(syncs[index], 0) << index;
        EXPECT_EQ(writes[index], 1) << index;
    }
    closeAll();
}

// Perl's XBase appends a supplier (its key in no index) while a station works, before or after the
// station's first save. The station finds the write (the program's check that a key is free then looks
// in the table's records too, as the index lacks the appended key) and saves on: after each save the
// write stays found, as the index still lacks that key. Two stations of the session alike: the one
// that did not save finds it too.
TEST_F(WrittenWhileWorkingTest, AnotherProgramsAppendFoundStaysFoundAfterTheStationsSaves) {
    for (bool savedBefore : {true, false}) {
        SCOPED_TRACE(savedBefore ? "a save before the append" : "the append before the first save");
        ASSERT_NO_FATAL_FAILURE(makeSuppliers());
        Station saving(path("LIEF.dbf"), "BYNAME");
        Station reading(path("LIEF.dbf"), "BYNAME");
        ASSERT_TRUE(saving.opened() && reading.opened());
        if (savedBefore) {
            EXPECT_EQ(saving.ask("price 2"), "done");
        }
        runProgram({"perl", "-e",
                    "use XBase; my $t = XBase->new($ARGV[0]) or die XBase->errstr; "
                    "my (undef, @f) = $t->get_record(0); "
                    "$t->set_record($t->last_record + 1, 'FREMD', @f[1 .. $#f]) or die $t->errstr; $t->close;",
                    path("LIEF.dbf")});
        EXPECT_EQ(saving.ask("others"), "written");
        for (const char* save : {"price 1", "price 3"}) {
            EXPECT_EQ(saving.ask(save), "done");
            EXPECT_EQ(saving.ask("others"), "written") << "after " << save;
            EXPECT_EQ(reading.ask("others"), "written") << "after " << save;
        }
        EXPECT_EQ(saving.ask("close"), "done");
        EXPECT_EQ(reading.ask("close"), "done");
        EXPECT_EQ(saving.end(), 0);
        EXPECT_EQ(reading.end(), 0);
        EXPECT_EQ(openError(), refused_);
        removeFiles();
        if (HasFailure())
            return;
    }
}

// A station killed between a write and its look at the change time (at its record written in place,
// or within a unit, after the table's write, at the index's) leaves the count of stations writing above
// none for the rest of the session. The station still working saves (completing the dead one's unit,
// where one was left); Perl's XBase then renames OTTO AAAA in place, and the station saves again: the
// rename is another program's all the same, as no station holds a lock it writes under, so the working
// station finds the table written by others, and a station opening it next compares the index and
// refuses it.
TEST_F(WrittenWhileWorkingTest, AStationKilledBetweenItsWriteAndItsLookHidesNoLaterWriteOfAnotherProgram) {
    for (bool inPlace : {true, false}) {
        SCOPED_TRACE(inPlace ? "killed at its write in place" : "killed within a unit");
        ASSERT_NO_FATAL_FAILURE(makeSuppliers());
        Station working(path("LIEF.dbf"), "BYNAME");
        ASSERT_TRUE(working.opened());
        EXPECT_EQ(working.ask("price 2"), "done");
        const std::string table = path("LIEF.dbf");
        pid_t victim = spawn([&] {
            if (!open("LIEF") || !area().addIndex("BYNAME"))
                return false;
            WorkArea& a = area();
            if (inPlace) {
                setFaultInjector([&](const char* operation, const std::string& file) {
                    if (std::string(operation) == "write" && file == table)
                        ::raise(SIGKILL);
                    return true;
                });
                a.goTo(3) && a.lockRecord(3) && a.fieldPut("PLZ", std::string("33333"));
                a.unlockAll();
            } else {
                dieAtTheUnitsFirstIndexWrite();
                a.goTo(4) && a.lockRecord(4) && a.fieldPut("LIEFNAME", std::string("BRAUNE")) && a.commit();
            }
            return false;
        });
        int status = waitForChild(victim);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the station did not write";
        EXPECT_EQ(working.ask("price 6"), "done");
        setFieldAsPerl(table, 5, "LIEFNAME", "AAAA");
        EXPECT_EQ(working.ask("price 1"), "done");
        EXPECT_EQ(working.ask("others"), "written");
        EXPECT_EQ(openError(), refused_) << "the index taken without a comparison";
        EXPECT_EQ(working.ask("close"), "done");
        EXPECT_EQ(working.end(), 0);
        EXPECT_EQ(openError(), refused_) << "the next start";
        removeFiles();
        if (HasFailure())
            return;
    }
}

// Another program that takes no lock writes the table while a station's batch, under the file lock,
// gathers its changes for the commit: Perl's XBase appends a supplier while the batch appends one
// (both at record 11), or sets the postcode of the record whose new name the batch filed (and writes
// the header's date as it does). The commit is refused (23, ESTALE) before anything of the batch
// reaches the table: the other program's record and postcode stay as it wrote them, as it reads them
// back, and nothing of the batch is in the file.
TEST_F(WrittenWhileWorkingTest, AnotherProgramsWriteDuringABatchStaysAndTheCommitIsRefusedUnwritten) {
    struct Case {
        const char* what;
        std::function<bool()> batch;  // under the file lock, before the other program's write
        const char* perl;             // the other program's write
        const char* names;            // every record's name and postcode afterwards, as Perl reads them
    };
    const Case cases[] = {
        {"an append beside the batch's",
         [] { return area().appendBlank() && area().fieldPut("LIEFNAME", std::string("NEUE")); },
         "my (undef, @f) = $t->get_record(0); $t->set_record($t->last_record + 1, 'PERL', '11111', @f[2 .. $#f]) "
         "or die $t->errstr;",
         "MEIER/,ALPHA/,ZETA/,BRAUN/,OTTO/,KRAUSE/,ENDE/,FISCH/,LANGE/,WOLF/,PERL/11111"},
        {"a postcode of the record the batch renames",
         [] { return area().goTo(3) && area().fieldPut("LIEFNAME", std::string("NEUE")) && area().skip(0); },
         "$t->update_record_hash(2, PLZ => '99999') or die $t->errstr;",
         "MEIER/,ALPHA/,ZETA/99999,BRAUN/,OTTO/,KRAUSE/,ENDE/,FISCH/,LANGE/,WOLF/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(makeSuppliers());
        ASSERT_TRUE(open("LIEF") && area().addIndex("BYNAME"));
        ASSERT_TRUE(area().lockFile());
        ASSERT_TRUE(c.batch());
        runProgram({"perl", "-e",
                    std::string("use strict; use XBase; my $t = XBase->new($ARGV[0]) or die XBase->errstr; ") +
                        c.perl + " $t->close;",
                    path("LIEF.dbf")});
        ErrorLog log;
        setErrorHandler(log.handler());
        EXPECT_FALSE(area().commit());
        setErrorHandler({});
        area().unlockAll();
        ASSERT_FALSE(log.errors.empty());
        EXPECT_EQ(log.errors.front().genCode, gen::kRead);
        EXPECT_EQ(log.errors.front().osCode, ESTALE);
        closeAll();
        EXPECT_EQ(runProgram({"perl", "-e",
                              "use XBase; my $t = XBase->new($ARGV[0]) or die; print join(',', map { "
                              "my (undef, $n, $p) = $t->get_record($_, 'LIEFNAME', 'PLZ'); \"$n/$p\" } "
                              "0 .. $t->last_record);",
                              path("LIEF.dbf")}),
                  c.names);
        removeFiles();
        if (HasFailure())
            return;
    }
}

}  // namespace
}  // namespace host::db::test
