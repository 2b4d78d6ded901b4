// A power cut while a station works: the disk may keep the record of the table's last close as it
// was before the session began (the session's start is never synced) beside files written after it,
// and, where no journal commit came after another program's write, the files' change times as that
// close found them. The crash image is laid from outside: a station of the run before the cut
// commits, another program writes in place between its commits, the station is killed, and the
// record is laid as the earlier close left it, naming the files as they now are. The next station
// that may write must compare every index that may lack a write, never take it as fitting.

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <string>

#include "platform/db/state_file.h"
#include "platform/db/unit_log.h"
#include "tests/platform/db/index_station.h"
#include "tests/platform/db/machines.h"
#include "tests/platform/db/perl_pack.h"
#include "tests/platform/db/process_test_support.h"
#include "tests/platform/db/state_record.h"

namespace host::db::test {
namespace {

namespace fs = std::filesystem;

class RecordAfterPowerCutTest : public DbTest {
protected:
    // LIEF with the suppliers and two indexes on their names, closed: the record names all three.
    void makeSuppliers() {
        ASSERT_NO_FATAL_FAILURE(makePackedSuppliers(supplierFields()));
        ASSERT_TRUE(area().createIndex("NAMES2", "NAMES2", "LIEFNAME"));
        ASSERT_TRUE(close());
        ASSERT_EQ(recordedFiles(table()), "LIEF.dbf BYNAME.ntx NAMES2.ntx");
    }
    std::string table() const { return path("LIEF.dbf"); }

    // The record of the last close as a station that may write reads it.
    StateRecord record() const {
        DbFile file = DbFile::open(table(), OpenMode::ReadOnly);
        StateFile state = StateFile::openFor(table(), file, false);
        std::optional<StateRecord> r = state.isOpen() ? state.record() : std::nullopt;
        EXPECT_TRUE(r.has_value());
        return r.value_or(StateRecord{});
    }

    // What the disk kept of the record: the earlier close's, its session never begun, and each file's
    // change time as that close found it, which a test plays by recording the files as they are.
    void layRecordOfEarlierClose(StateRecord earlier) const {
        earlier.table.facts = factsAt(table().c_str());
        for (StateRecord::Entry& e : earlier.indexes)
            e.facts = factsAt(path(e.name).c_str());
        DbFile file = DbFile::open(table(), OpenMode::ReadOnly);
        StateFile state = StateFile::openFor(table(), file, false);
        ASSERT_TRUE(state.isOpen());
        state.writeRecord(earlier);
    }

    void removeFiles() {
        for (const auto& e : fs::directory_iterator(dir_))
            fs::remove_all(e.path());
    }
};

// A station of the run before the cut opens LIEF with BYNAME and commits a price; then either Perl's
// XBase renames the fifth supplier in place (the header put back as the engine left it) and the
// station commits another price, or the station renames the seventh itself. It is killed; the log is
// as its last unit left it, holding its units, or emptied where each unit ended with a checkpoint
// (which flushed the table with the other program's bytes). After the restart the record is laid
// as the earlier close left it, and the next station adds an index that lacks the rename: BYNAME,
// which the station had open, or NAMES2, which it had not, also after a station opened the table
// alone and closed it, the last, taking the log away. Each is an index the rename left unfit, as
// Perl's XBase reads it: compared and refused, to be built again, never taken.
TEST_F(RecordAfterPowerCutTest, AnIndexThatLacksAWriteBeforeTheCutIsCompared) {
    struct Case {
        const char* what;
        bool emptied;                  // every unit ends with a checkpoint: the log holds no unit at the cut
        bool ownRename;                // the station renames, not another program
        const char* index;             // added at the next open
        bool tableAloneFirst = false;  // a station opens the table alone and closes it before
    };
    const Case cases[] = {
        {"another program's rename, the log emptied, the station's index", true, false, "BYNAME"},
        {"another program's rename, the log emptied, an index the station had not open", true, false,
         "NAMES2"},
        {"another program's rename, the log holding units, the station's index", false, false, "BYNAME"},
        {"another program's rename, the log holding units, an index the station had not open", false, false,
         "NAMES2"},
        {"another program's rename, the log emptied, the station's index, after the table alone was opened "
         "and closed, which took the log away",
         true, false, "BYNAME", true},
        {"the station's own rename, the log emptied, an index it had not open", true, true, "NAMES2"},
        {"the station's own rename, the log holding units, an index it had not open", false, true, "NAMES2"},
    };
    const std::string refused = std::to_string(gen::kCorruption) + " " + std::to_string(ESTALE);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(makeSuppliers());
        const StateRecord earlier = record();

        Pipe commands, answers;
        auto priceCommitted = [](uint32_t recno) {
            WorkArea& a = area();
            bool ok = a.goTo(recno) && a.lockRecord(recno) &&
                      a.fieldPut("PREIS", Value(Number{double(recno), 2})) && a.commit();
            a.unlockAll();
            return ok;
        };
        pid_t station = spawn([&] {
            commands.closeWrite();
            answers.closeRead();
            runOn(thisMachineBeforeARestart());
            if (c.emptied)
                setLogCheckpointSize(1);
            if (!open(table()) || !area().addIndex("BYNAME") || !priceCommitted(3)) {
                answers.put('e');
                return false;
            }
            answers.put('k');
            commands.get();
            bool ok = c.ownRename ? area().goTo(7) && area().lockRecord(7) &&
                                        area().fieldPut("LIEFNAME", std::string("AAAOWN")) && area().commit()
                                  : priceCommitted(4);
            answers.put(ok ? 'k' : 'e');
            commands.get();  // killed here
            return true;
        });
        commands.closeRead();
        answers.closeWrite();
        ASSERT_EQ(answers.get(), 'k');
        if (!c.ownRename)
            renameFifthByPerlKeepingTheHeader(table());
        commands.put('g');
        ASSERT_EQ(answers.get(), 'k');
        ::kill(station, SIGKILL);
        waitForChild(station);
        ASSERT_TRUE(logLeftAt(UnitLog::pathFor(table())));

        ASSERT_NO_FATAL_FAILURE(layRecordOfEarlierClose(earlier));
        ASSERT_EQ(recordedFiles(table()), "LIEF.dbf BYNAME.ntx NAMES2.ntx");
        ASSERT_NE(perlDisagreement(table(), path(std::string(c.index) + ".ntx")), "") << "no fault laid";
        if (c.tableAloneFirst) {
            ASSERT_TRUE(open("LIEF") && close());
            ASSERT_FALSE(logLeftAt(UnitLog::pathFor(table())));
        }
        EXPECT_EQ(openWithIndexError("LIEF", c.index), refused) << "the index taken unchecked";
        removeFiles();
        if (HasFailure())
            return;
    }
}

// Records written in place leave no log. A station changes prices ended by their unlock, each
// written in place; Perl's XBase renames a supplier in place, between the two changes or after
// both; the station closes the table, the last, or commits and is killed: its flush of the table
// carries that program's bytes. The disk keeps the state file as the engine's last flush of it left
// it, or, where it flushed none, as it was before the session, the files' change times as recorded
// (the journal committed none of the rename's). The next station that may write must compare
// BYNAME, which lacks the rename.
TEST_F(RecordAfterPowerCutTest, AFlushOfAnotherProgramsWriteLeavesNoRecordFromBeforeIt) {
    struct Case {
        const char* what;
        bool renameBetween;  // between the two changes, else after both
        bool commitAndKill;  // the flush a commit's, the station then killed; else the close's
    };
    const Case cases[] = {
        {"the rename between the changes, the close", true, false},
        {"the rename after the changes, the close", false, false},
        {"the rename after the changes, a commit, a kill", false, true},
    };
    const std::string refused = std::to_string(gen::kCorruption) + " " + std::to_string(ESTALE);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(makeSuppliers());
        const StateRecord earlier = record();
        const std::string state = StateFile::pathFor(table());
        const std::string synced = path("state-as-flushed");

        Pipe commands, answers;
        auto noted = [](uint32_t recno) {
            WorkArea& a = area();
            bool ok = a.goTo(recno) && a.lockRecord(recno) &&
                      a.fieldPut("PREIS", Value(Number{double(recno) + 0.5, 2}));
            a.unlockAll();
            return ok;
        };
        pid_t station = spawn([&] {
            commands.closeWrite();
            answers.closeRead();
            // What the disk holds of the state file: its bytes as each flush of it finds them.
            setFaultInjector([&](const char* operation, const std::string& file) {
                if (std::string_view(operation) == "sync" && file.ends_with("-state"))
                    writeFile(synced, readFile(state));
                return true;
            });
            if (!open(table()) || !area().addIndex("BYNAME") || !noted(3)) {
                answers.put('e');
                return false;
            }
            answers.put('k');
            if (c.renameBetween)
                commands.get();
            answers.put(noted(4) ? 'k' : 'e');
            if (!c.renameBetween)
                commands.get();
            if (!c.commitAndKill)
                return close();
            answers.put(area().commit() ? 'k' : 'e');
            commands.get();  // killed here
            return true;
        });
        commands.closeRead();
        answers.closeWrite();
        ASSERT_EQ(answers.get(), 'k');
        if (c.renameBetween) {
            renameFifthByPerlKeepingTheHeader(table());
            commands.put('g');
        }
        ASSERT_EQ(answers.get(), 'k');
        if (!c.renameBetween) {
            renameFifthByPerlKeepingTheHeader(table());
            commands.put('g');
        }
        if (c.commitAndKill) {
            ASSERT_EQ(answers.get(), 'k');
            ::kill(station, SIGKILL);
            waitForChild(station);
        } else {
            ASSERT_EQ(exitStatus(station), 0);
        }
        ASSERT_FALSE(logLeftAt(UnitLog::pathFor(table())));

        if (fs::exists(synced))
            writeFile(state, readFile(synced));
        else
            ASSERT_NO_FATAL_FAILURE(layRecordOfEarlierClose(earlier));
        ASSERT_NE(perlDisagreement(table(), path("BYNAME.ntx")), "") << "no fault laid";
        EXPECT_EQ(openWithIndexError("LIEF", "BYNAME"), refused) << "the index taken unchecked";
        removeFiles();
        if (HasFailure())
            return;
    }
}

}  // namespace
}  // namespace host::db::test
