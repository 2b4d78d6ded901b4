// Another program's pack while a station has the table open moves records up without their keys:
// the record a window read is no longer at its number, and the number holds another record. A save
// that finds its record changed asks the indexes whether they still file the table's record there;
// after such a pack they do not, and the save is refused with the indexes noted to be built again,
// nothing written into the record now at the number. Another station's change, which writes record
// and keys together, is no such refusal.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/db/stale_indexes.h"
#include "tests/platform/db/db_test_support.h"
#include "tests/platform/db/index_station.h"
#include "tests/platform/db/perl_pack.h"
#include "tests/platform/db/process_test_support.h"

namespace host::db::test {
namespace {

class MovedUnderIndexesTest : public DbTest {
protected:
    // LIEF.dbf with ten suppliers and BYNAME.ntx on LIEFNAME, open here with its index.
    void openSuppliers() {
        ASSERT_NO_FATAL_FAILURE(makePackedSuppliers(supplierFields()));
        area().unlockAll();
    }

    // The fields of record recno as a window reads them.
    static std::vector<Value> readRecord(uint32_t recno) {
        EXPECT_TRUE(area().goTo(recno));
        return area().values();
    }

    static std::string name() {
        std::string n = area().fieldGet("LIEFNAME").text();
        return n.substr(0, n.find_last_not_of(' ') + 1);
    }
};

// Perl's XBase appends, deletes and packs while the table is open here, the count and the file's
// length back to what they were (a pack that shortens the file is met as a file cut short under the
// engine). The window's record at its number is now another (OTTO's number holds KRAUSE, WOLF's the
// appended ENDX): the indexes do not file the table there, the check refuses them, tells it once,
// notes the index, and writes nothing. A record the pack did not move (before the deleted one)
// passes. Opened again, the noted index is refused until built, and built it holds every supplier
// once, as Perl's XBase reads it.
TEST_F(MovedUnderIndexesTest, AnotherProgramsPackMetByAStationRefusesItsIndexesAndWritesNothing) {
    struct Case {
        const char* what;
        uint32_t read;  // the record the window read before the pack
        bool refused;
    } cases[] = {
        {"a record moved up", 5, true},
        {"the last record, its number now the appended one's", 10, true},
        {"a record before the deleted one", 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(openSuppliers());
        std::vector<Value> read = readRecord(c.read);
        runProgram({"perl", "-e", kPerlAppendDeleteAndPack, path("LIEF.dbf")});
        const std::string packed = readFile(path("LIEF.dbf"));

        ErrorLog log;
        setErrorHandler(log.handler());
        area().goTo(c.read);
        bool changed = area().eof() || area().values() != read;
        EXPECT_EQ(changed, c.refused);
        EXPECT_EQ(area().recordFiled(c.read, read), !c.refused);
        setErrorHandler({});
        EXPECT_EQ(readFile(path("LIEF.dbf")), packed) << "nothing written";
        if (!c.refused) {
            EXPECT_TRUE(log.errors.empty());
            EXPECT_TRUE(StaleIndexes::read(path("LIEF.dbf")).empty());
            closeAll();
            for (const char* f : {"LIEF.dbf", "BYNAME.ntx", "LIEF.dbf-stale"})
                std::filesystem::remove(path(f));
            continue;
        }
        ASSERT_EQ(log.errors.size(), 1u);
        EXPECT_EQ(log.errors[0].genCode, gen::kMovedUnderIndexes);
        EXPECT_EQ(log.errors[0].osCode, ESTALE);
        EXPECT_EQ(log.errors[0].fileName, path("LIEF.dbf"));
        EXPECT_EQ(log.errors[0].count, 1u);
        EXPECT_EQ(StaleIndexes::read(path("LIEF.dbf")), std::vector<std::string>{"BYNAME.ntx"});
        // The index refuses every later operation: no seek finds a key where the table has it not.
        setErrorHandler(log.handler());
        EXPECT_FALSE(area().seek(Value(std::string("KRAUSE"))));
        setErrorHandler({});
        closeAll();

        ASSERT_TRUE(open("LIEF"));
        setErrorHandler(log.handler());
        EXPECT_FALSE(area().addIndex("BYNAME")) << "refused until built again";
        setErrorHandler({});
        ASSERT_TRUE(area().createIndex("BYNAME", "BYNAME", "LIEFNAME"));
        std::string walked;
        int steps = 0;
        for (area().goTop(); !area().eof() && ++steps < 50; area().skip())
            walked += name() + " ";
        EXPECT_EQ(walked, "ALPHA BRAUN ENDE ENDX FISCH KRAUSE LANGE MEIER OTTO WOLF ");
        EXPECT_EQ(area().checkOrders(), "");
        closeAll();
        EXPECT_EQ(perlDisagreement(path("LIEF.dbf"), path("BYNAME.ntx")), "");
        for (const char* f : {"LIEF.dbf", "BYNAME.ntx", "LIEF.dbf-stale"})
            std::filesystem::remove(path(f));
        if (HasFailure())
            return;
    }
}

// Another station of this engine changes the record a window read, its key (OTTO becomes OTTMAR) or
// another field only, and deletes one: it writes record and keys in one unit, and the indexes file
// the table's record at every such number. No refusal, no note: the window's own check tells the
// user that the record changed.
TEST_F(MovedUnderIndexesTest, AnotherStationsChangeOfTheRecordIsNoMoveUnderTheIndexes) {
    ASSERT_NO_FATAL_FAILURE(openSuppliers());
    std::vector<Value> otto = readRecord(5);
    std::vector<Value> krause = readRecord(6);
    std::vector<Value> ende = readRecord(7);
    pid_t station = spawn([&] {
        select(2);
        if (!open("LIEF") || !area().addIndex("BYNAME"))
            return false;
        bool ok = area().goTo(5) && area().lockRecord() && area().fieldPut("LIEFNAME", std::string("OTTMAR")) &&
                  area().goTo(6) && area().lockRecord() && area().fieldPut("PLZ", std::string("12345")) &&
                  area().goTo(7) && area().lockRecord() && area().deleteMark() && area().commit();
        area().unlockAll();
        return ok && close();
    });
    ASSERT_EQ(exitStatus(station), 0);

    ErrorLog log;
    setErrorHandler(log.handler());
    for (auto [recno, read] : {std::pair{5u, &otto}, std::pair{6u, &krause}, std::pair{7u, &ende}}) {
        SCOPED_TRACE(recno);
        area().goTo(recno);
        EXPECT_TRUE(area().values() != *read || area().isDeleted());
        EXPECT_TRUE(area().recordFiled(recno, *read));
    }
    setErrorHandler({});
    EXPECT_TRUE(log.errors.empty());
    EXPECT_TRUE(StaleIndexes::read(path("LIEF.dbf")).empty());
    EXPECT_TRUE(area().seek(Value(std::string("OTTMAR"))));
    EXPECT_EQ(area().checkOrders(), "");
}

}  // namespace
}  // namespace host::db::test
