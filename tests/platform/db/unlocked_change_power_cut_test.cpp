// A crash of the machine after changes ended by the unlock, no commit: units that change no key and
// are never synced. The disk may keep an index's header sector as such a unit left it (its binding
// to the table's state) and lose the unit's log record and the table's header. The changes may be
// lost, but the indexes hold every key the table gives: they are used as they are, not built again.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/db/stale_indexes.h"
#include "platform/db/unit_log.h"
#include "tests/platform/db/db_test_support.h"
#include "tests/platform/db/index_station.h"
#include "tests/platform/db/machines.h"

namespace host::db::test {
namespace {

class UnlockedChangePowerCutTest : public DbTest {
protected:
    // SUPPLIER with 300 records of names in no order and BYNAME.ntx on LIEFNAME, closed.
    void makeTable() {
        for (const char* f : {"SUPPLIER.dbf", "SUPPLIER.dbf-log", "SUPPLIER.dbf-stale", "BYNAME.ntx"})
            std::remove(path(f).c_str());
        ASSERT_TRUE(createTable(table_, supplierFields()));
        ASSERT_TRUE(open(table_, OpenOptions().setShared(false)));
        for (int i = 1; i <= 300; ++i) {
            ASSERT_TRUE(area().appendBlank());
            ASSERT_TRUE(area().fieldPut("LIEFNAME", "S" + std::to_string(i * 7919 % 1000)));
        }
        ASSERT_TRUE(area().createIndex(index_, "BYNAME", "LIEFNAME"));
        ASSERT_TRUE(close());
    }

    struct Files {
        std::string table, log, index;
    };
    Files files() const { return {readFile(table_), readFile(UnitLog::pathFor(table_)), readFile(index_)}; }

    const std::string table_ = path("SUPPLIER.dbf");
    const std::string index_ = path("BYNAME.ntx");
};

// A station commits names (units that change the index, synced), then changes prices of the same
// records ended by the unlock: a unit of the log wrote them, so each change is a unit of its own, not
// synced, which binds the index. The machine loses its power: the disk kept every file as the commits
// left it but the index's second header sector (its binding) as the last change left it, and, in one
// case, the table's header sector too. The next open writes the log's units again and takes the
// index as it is: the commits are there, the index agrees with the table, nothing is noted.
TEST_F(UnlockedChangePowerCutTest, AnIndexBoundByChangesTheCrashLostIsNotBuiltAgain) {
    for (int lost : {1, 2})
        for (bool tableHeaderKept : {false, true}) {
            SCOPED_TRACE(std::to_string(lost) + " changes lost" +
                         (tableHeaderKept ? ", the table's header sector kept from the last" : ""));
            ASSERT_NO_FATAL_FAILURE(makeTable());
            Station station(table_, index_);
            ASSERT_TRUE(station.opened());
            EXPECT_EQ(station.ask("rename 5 ALBERT"), "done");
            EXPECT_EQ(station.ask("rename 6 BRUNO"), "done");
            Files committed = files();
            for (int i = 0; i < lost; ++i)
                EXPECT_EQ(station.ask("note " + std::to_string(5 + i)), "done");
            Files later = files();
            station.kill();
            ASSERT_NE(committed.index.substr(512, 512), later.index.substr(512, 512))
                << "the changes did not bind the index";
            std::string index = committed.index;
            index.replace(512, 512, later.index.substr(512, 512));
            std::string table = committed.table;
            if (tableHeaderKept)
                table.replace(0, 512, later.table.substr(0, 512));
            writeFile(table_, table);
            writeFile(UnitLog::pathFor(table_), committed.log);
            writeFile(index_, index);
            // The power came back: the machine started again, in another run than the station's.
            runOn({"", "the run after the power cut"});

            ErrorLog log;
            setErrorHandler(log.handler());
            EXPECT_TRUE(open(table_) && area().addIndex(index_));
            for (const Error& e : log.errors)
                ADD_FAILURE() << e.description;
            EXPECT_EQ(area().checkOrders(), "");
            for (const char* name : {"ALBERT", "BRUNO", "S919"})
                EXPECT_TRUE(area().seek(Value(name))) << name;
            setErrorHandler({});
            closeAll();
            runOn(thisMachineNow());
            EXPECT_TRUE(StaleIndexes::read(table_).empty());
            if (HasFailure())
                return;
        }
}

}  // namespace
}  // namespace host::db::test
