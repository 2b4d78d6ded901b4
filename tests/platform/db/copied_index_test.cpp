// Copies meet an index where its table does not expect them: an older copy written back over it in
// place (cp keeps the inode) or renamed over it, while a station holds it idle or while none runs;
// the index of a copied folder (cp -r, which copies every identity, table and index alike) put where
// the folder's own lay, after stations of both were killed. An index that does not hold its table's
// last state is refused before any key is looked up in it, noted, and built again; a replay never
// writes one folder's units into the other's index. Perl's XBase reads every index built again as
// the engine does.

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "platform/db/stale_indexes.h"
#include "platform/db/unit_log.h"
#include "tests/platform/db/db_test_support.h"
#include "tests/platform/db/index_station.h"
#include "tests/platform/db/process_test_support.h"

namespace host::db::test {
namespace {

namespace fs = std::filesystem;

class CopiedIndexTest : public DbTest {
protected:
    // SUPPLIER with 300 records of names in no order and BYNAME.ntx on LIEFNAME in `folder`, closed.
    static void makeTable(const std::string& folder) {
        fs::remove_all(folder);
        fs::create_directories(folder);
        ASSERT_TRUE(createTable(folder + "/SUPPLIER.dbf", supplierFields()));
        ASSERT_TRUE(open(folder + "/SUPPLIER.dbf", OpenOptions().setShared(false)));
        for (int i = 1; i <= 300; ++i) {
            ASSERT_TRUE(area().appendBlank());
            ASSERT_TRUE(area().fieldPut("LIEFNAME", "S" + std::to_string(i * 7919 % 1000)));
        }
        ASSERT_TRUE(area().createIndex(folder + "/BYNAME.ntx", "BYNAME", "LIEFNAME"));
        ASSERT_TRUE(close());
    }

    // The first error of opening the table with its index: "code oscode", "" when it opened.
    static std::string openError(const std::string& folder) {
        ErrorLog log;
        setErrorHandler(log.handler());
        bool opened = open(folder + "/SUPPLIER.dbf") && area().addIndex(folder + "/BYNAME.ntx");
        setErrorHandler({});
        closeAll();
        if (log.errors.empty())
            return opened ? "" : "failed without an error";
        return std::to_string(log.errors.front().genCode) + " " + std::to_string(log.errors.front().osCode);
    }

    // Builds the index again; it then finds each of the names, and Perl reads it as the engine does.
    static void buildAgainFinding(const std::string& folder, const std::vector<std::string>& names) {
        ASSERT_TRUE(open(folder + "/SUPPLIER.dbf"));
        ASSERT_TRUE(area().createIndex(folder + "/BYNAME.ntx", "BYNAME", "LIEFNAME"));
        for (const std::string& name : names)
            EXPECT_TRUE(area().seek(Value(name))) << name;
        EXPECT_EQ(area().checkOrders(), "");
        ASSERT_TRUE(close());
        EXPECT_TRUE(StaleIndexes::read(folder + "/SUPPLIER.dbf").empty());
        EXPECT_EQ(perlDisagreement(folder + "/SUPPLIER.dbf", folder + "/BYNAME.ntx"), "");
    }

    const std::string refusedAtTheOpen_ = std::to_string(gen::kCorruption) + " " + std::to_string(ESTALE);
};

// Station A reads the index and stays idle; station B saves (a name changed, a record appended) and
// closes; then an older copy of the index is written back over it in place: one taken as A last read
// it (its header the very one A knows), or one taken after B's first save (its change count past the
// one A knows). A's seek of a name saved after the copy is refused, never answered "not found", and so
// is its save; the index is noted, refused at the next open, and built again holds every record. (A's
// close, the last, may complete the copy from B's units in the log, whose state before them it holds.)
TEST_F(CopiedIndexTest, AnOlderCopyWrittenBackIsRefusedByAStationThatHeldItIdle) {
    const std::string folder = path("data");
    for (bool afterFirstSave : {false, true}) {
        SCOPED_TRACE(afterFirstSave ? "the copy taken after B's first save" : "the copy taken as A read it");
        ASSERT_NO_FATAL_FAILURE(makeTable(folder));
        const std::string index = folder + "/BYNAME.ntx";
        Station a(folder + "/SUPPLIER.dbf", index);
        ASSERT_TRUE(a.opened());
        EXPECT_EQ(a.ask("walk"), "done");
        std::string older = readFile(index);
        {
            Station b(folder + "/SUPPLIER.dbf", index);
            ASSERT_TRUE(b.opened());
            EXPECT_EQ(b.ask("save 1 ANNA"), "done");
            if (afterFirstSave)
                older = readFile(index);
            EXPECT_EQ(b.ask("save 2 BERT"), "done");
            EXPECT_EQ(b.ask("close"), "done");
            EXPECT_EQ(b.end(), 0);
        }
        writeFile(index, older);
        std::string answer = a.ask("find BERTX");
        EXPECT_NE(answer, "missing") << "a name saved after the copy, not found without an error";
        EXPECT_EQ(answer, std::to_string(gen::kRead) + " " + std::to_string(ESTALE));
        EXPECT_NE(a.ask("save 3 CARL"), "done");
        EXPECT_EQ(a.ask("close"), "done");
        EXPECT_EQ(a.end(), 0);
        EXPECT_EQ(StaleIndexes::read(folder + "/SUPPLIER.dbf"), std::vector<std::string>{"BYNAME.ntx"});
        EXPECT_TRUE(openError(folder).starts_with(std::to_string(gen::kCorruption) + " "));
        ASSERT_NO_FATAL_FAILURE(buildAgainFinding(folder, {"BERTX", "ANNAX", "BERT"}));
        if (HasFailure())
            return;
    }
}

// As above, the log emptied after every unit: station A, idle while an older copy of the index was
// written back, commits a change of a price alone, a unit that changes no key. It leaves the index
// out (noted), never giving the copy the unit's tag: the copy would pass for the table's last state.
TEST_F(CopiedIndexTest, AUnitOfAStationThatHeldAnOlderCopyIdleLeavesItBehind) {
    const std::string folder = path("data");
    ASSERT_NO_FATAL_FAILURE(makeTable(folder));
    const std::string index = folder + "/BYNAME.ntx";
    uint64_t checkpointSize = setLogCheckpointSize(1);
    Station a(folder + "/SUPPLIER.dbf", index);
    ASSERT_TRUE(a.opened());
    EXPECT_EQ(a.ask("walk"), "done");
    const std::string older = readFile(index);
    {
        Station b(folder + "/SUPPLIER.dbf", index);
        ASSERT_TRUE(b.opened());
        EXPECT_EQ(b.ask("save 1 ANNA"), "done");
        EXPECT_EQ(b.ask("close"), "done");
        EXPECT_EQ(b.end(), 0);
    }
    setLogCheckpointSize(checkpointSize);
    writeFile(index, older);
    EXPECT_EQ(a.ask("price 7"), "done");
    EXPECT_EQ(a.ask("close"), "done");
    EXPECT_EQ(a.end(), 0);
    EXPECT_TRUE(readFile(index) == older) << "written into the older copy";
    EXPECT_EQ(StaleIndexes::read(folder + "/SUPPLIER.dbf"), std::vector<std::string>{"BYNAME.ntx"});
    EXPECT_TRUE(openError(folder).starts_with(std::to_string(gen::kCorruption) + " "));
    ASSERT_NO_FATAL_FAILURE(buildAgainFinding(folder, {"ANNA", "ANNAX"}));
}

// A station saves and closes; then an older copy of the index is put back, written over it in place
// or renamed over it, while no station runs or while a station holds the table open with the index,
// idle. The next open refuses the index (the damage error, OS code ESTALE) before any key is looked up
// in it and notes it; the idle station is refused at its next seek; built again, the index finds the
// name saved after the copy.
TEST_F(CopiedIndexTest, AnOlderCopyPutBackIsRefusedAtTheNextOpenWhetherOrNotAStationRuns) {
    const std::string folder = path("data");
    for (bool renamed : {false, true})
        for (bool running : {false, true}) {
            SCOPED_TRACE(std::string(renamed ? "renamed over" : "written over in place") +
                         (running ? ", a station holding it idle" : ", no station running"));
            ASSERT_NO_FATAL_FAILURE(makeTable(folder));
            const std::string index = folder + "/BYNAME.ntx";
            const std::string older = readFile(index);
            {
                Station b(folder + "/SUPPLIER.dbf", index);
                ASSERT_TRUE(b.opened());
                EXPECT_EQ(b.ask("save 5 EMIL"), "done");
                EXPECT_EQ(b.ask("close"), "done");
                EXPECT_EQ(b.end(), 0);
            }
            std::unique_ptr<Station> idle;
            if (running) {
                idle = std::make_unique<Station>(folder + "/SUPPLIER.dbf", index);
                ASSERT_TRUE(idle->opened());
            }
            if (renamed) {
                writeFile(index + ".restored", older);
                fs::rename(index + ".restored", index);
            } else {
                writeFile(index, older);
            }
            EXPECT_EQ(openError(folder), refusedAtTheOpen_);
            EXPECT_EQ(StaleIndexes::read(folder + "/SUPPLIER.dbf"), std::vector<std::string>{"BYNAME.ntx"});
            if (idle) {
                EXPECT_NE(idle->ask("find EMILX"), "missing");
                EXPECT_EQ(idle->ask("close"), "done");
                EXPECT_EQ(idle->end(), 0);
            }
            EXPECT_TRUE(readFile(index) == older) << "written into the older copy";
            ASSERT_NO_FATAL_FAILURE(buildAgainFinding(folder, {"EMIL", "EMILX"}));
            if (HasFailure())
                return;
        }
}

// Folder X is copied to Y (cp -r) while a station works in it (a copy taken while no station has it
// open is refused in Y at its first open); a station in Y saves names, two changes of the index or
// three, and while it still works Y's index is copied over X's in place, while no station runs in X or
// while one holds X's index idle. The index is newer than X's table by more than the one unit a reader
// may see between a unit's index and table writes: refused at the open before any key is looked up in
// it (the damage error, ESTALE), and at the idle station's next seek (the read error, ESTALE), never
// "not found"; noted, and built again it holds X's names.
TEST_F(CopiedIndexTest, AnIndexOfACopiedFolderMoreThanOneUnitNewerThanItsTableIsRefused) {
    const std::string x = path("x");
    const std::string y = path("y");
    for (int ahead : {2, 3})
        for (bool running : {false, true}) {
            SCOPED_TRACE(std::to_string(ahead) + " units ahead" + (running ? ", a station holding it idle" : ""));
            ASSERT_NO_FATAL_FAILURE(makeTable(x));
            fs::remove_all(y);
            fs::create_directories(y);
            {
                Station working(x + "/SUPPLIER.dbf", x + "/BYNAME.ntx");
                ASSERT_TRUE(working.opened());
                EXPECT_EQ(working.ask("price 7"), "done");
                for (const auto& file : fs::directory_iterator(x))
                    writeFile(y + "/" + file.path().filename().string(), readFile(file.path().string()));
                EXPECT_EQ(working.ask("close"), "done");
                EXPECT_EQ(working.end(), 0);
            }
            std::unique_ptr<Station> idle;
            if (running) {
                idle = std::make_unique<Station>(x + "/SUPPLIER.dbf", x + "/BYNAME.ntx");
                ASSERT_TRUE(idle->opened());
                EXPECT_EQ(idle->ask("walk"), "done");
            }
            {
                Station inY(y + "/SUPPLIER.dbf", y + "/BYNAME.ntx");
                ASSERT_TRUE(inY.opened());
                for (int i = 1; i <= ahead; ++i)
                    EXPECT_EQ(inY.ask("rename " + std::to_string(i) + " YANNIK" + std::to_string(i)), "done");
                writeFile(x + "/BYNAME.ntx", readFile(y + "/BYNAME.ntx"));
                EXPECT_EQ(inY.ask("close"), "done");
                EXPECT_EQ(inY.end(), 0);
            }
            if (idle) {
                EXPECT_EQ(idle->ask("find YANNIK1"), std::to_string(gen::kRead) + " " + std::to_string(ESTALE));
                EXPECT_EQ(idle->ask("close"), "done");
                EXPECT_EQ(idle->end(), 0);
            }
            EXPECT_EQ(openError(x), refusedAtTheOpen_);
            EXPECT_EQ(StaleIndexes::read(x + "/SUPPLIER.dbf"), std::vector<std::string>{"BYNAME.ntx"});
            ASSERT_NO_FATAL_FAILURE(buildAgainFinding(x, {"S919", "S838"}));
            if (HasFailure())
                return;
        }
}

// Folder X is copied to Y (cp -r) while no station has it open (the copy's first open compares its
// index with its table, a file other than the one the last close recorded, and takes it, as it fits),
// or while one works in it with units in its log, which the copy takes too. In each a station saves
// names of its own, the same number of changes, and is killed; then the two indexes are swapped. Each
// folder's next open writes none of its log's units into the other's index (left as it is, noted,
// refused until built again), completes its table, and built again the index finds the folder's own
// names.
TEST_F(CopiedIndexTest, AReplayWritesNoUnitsOfOneCopiedFolderIntoTheOthersIndex) {
    const std::string x = path("x");
    const std::string y = path("y");
    for (bool whileWorking : {false, true}) {
        SCOPED_TRACE(whileWorking ? "copied while a station worked" : "copied while closed");
        ASSERT_NO_FATAL_FAILURE(makeTable(x));
        fs::remove_all(y);
        std::unique_ptr<Station> first;
        if (whileWorking) {
            first = std::make_unique<Station>(x + "/SUPPLIER.dbf", x + "/BYNAME.ntx");
            ASSERT_TRUE(first->opened());
            EXPECT_EQ(first->ask("save 1 BEFORE"), "done");
        }
        fs::create_directories(y);
        for (const auto& file : fs::directory_iterator(x))
            writeFile(y + "/" + file.path().filename().string(), readFile(file.path().string()));
        Station inX(x + "/SUPPLIER.dbf", x + "/BYNAME.ntx");
        Station inY(y + "/SUPPLIER.dbf", y + "/BYNAME.ntx");
        ASSERT_TRUE(inX.opened() && inY.opened());
        EXPECT_EQ(inX.ask("save 3 XAVER"), "done");
        EXPECT_EQ(inY.ask("save 3 YVONNE"), "done");
        EXPECT_EQ(inX.ask("rename 4 XENIA"), "done");
        EXPECT_EQ(inY.ask("rename 4 YANNIK"), "done");
        inX.kill();
        inY.kill();
        if (first)
            first->kill();
        const std::string xs = readFile(x + "/BYNAME.ntx");
        const std::string ys = readFile(y + "/BYNAME.ntx");
        fs::rename(x + "/BYNAME.ntx", path("swapped.ntx"));
        fs::rename(y + "/BYNAME.ntx", x + "/BYNAME.ntx");
        fs::rename(path("swapped.ntx"), y + "/BYNAME.ntx");
        for (const auto& [folder, others, names] :
             {std::tuple{x, ys, std::vector<std::string>{"XAVER", "XAVERX", "XENIA"}},
              std::tuple{y, xs, std::vector<std::string>{"YVONNE", "YVONNEX", "YANNIK"}}}) {
            SCOPED_TRACE(folder);
            ErrorLog log;
            setErrorHandler(log.handler());
            EXPECT_TRUE(open(folder + "/SUPPLIER.dbf"));
            setErrorHandler({});
            closeAll();
            EXPECT_TRUE(readFile(folder + "/BYNAME.ntx") == others) << "the units went into the other's index";
            EXPECT_EQ(StaleIndexes::read(folder + "/SUPPLIER.dbf"), std::vector<std::string>{"BYNAME.ntx"});
            EXPECT_NE(openError(folder), "");
            ASSERT_NO_FATAL_FAILURE(buildAgainFinding(folder, names));
        }
        if (HasFailure())
            return;
    }
}

}  // namespace
}  // namespace host::db::test
