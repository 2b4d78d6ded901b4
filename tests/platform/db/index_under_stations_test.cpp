// An index that stops holding its table's last state while stations have it open: another program
// writes it in place and a station builds it again while others still hold the old file, or a
// station writes the table without it. Each station that meets it is refused the first time it
// looks, and no station's later unit is left out of the index built again: one foreign write, one
// build.

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/db/ntx_format.h"
#include "platform/db/stale_indexes.h"
#include "tests/platform/db/db_test_support.h"
#include "tests/platform/db/index_station.h"
#include "tests/platform/db/process_test_support.h"

namespace host::db::test {
namespace {

namespace fs = std::filesystem;

class IndexUnderStationsTest : public DbTest {
protected:
    // SUPPLIER with 300 records of names in no order, BYNAME.ntx on LIEFNAME and BYPLZ.ntx on PLZ,
    // closed.
    void makeTable() {
        ASSERT_TRUE(createTable(table_, supplierFields()));
        ASSERT_TRUE(open(table_, OpenOptions().setShared(false)));
        for (int i = 1; i <= 300; ++i) {
            ASSERT_TRUE(area().appendBlank());
            ASSERT_TRUE(area().fieldPut("LIEFNAME", "S" + std::to_string(i * 7919 % 1000)));
            ASSERT_TRUE(area().fieldPut("PLZ", std::to_string(10000 + i * 37 % 900)));
        }
        ASSERT_TRUE(area().createIndex(byName_, "BYNAME", "LIEFNAME"));
        ASSERT_TRUE(area().createIndex(byPlz_, "BYPLZ", "PLZ"));
        ASSERT_TRUE(close());
    }

    // Another tool changes a key of the index in place: it moves the header's version on and leaves
    // the bytes it does not know as they were.
    void changeAKeyAsATool(const std::string& index) {
        std::string bytes = readFile(index);
        ASSERT_GT(bytes.size(), 2 * ntx::kPageSize);
        ntx::put16(&bytes[ntx::kVersionAt], uint16_t(ntx::get16(&bytes[ntx::kVersionAt]) + 1));
        writeFile(index, bytes);
    }

    // The first error of opening the table with the index: "code oscode", "" when it opened.
    std::string openError(const std::string& index) {
        ErrorLog log;
        setErrorHandler(log.handler());
        bool opened = open(table_) && area().addIndex(index);
        setErrorHandler({});
        closeAll();
        if (log.errors.empty())
            return opened ? "" : "failed without an error";
        return std::to_string(log.errors.front().genCode) + " " + std::to_string(log.errors.front().osCode);
    }

    const std::string table_ = path("SUPPLIER.dbf");
    const std::string byName_ = path("BYNAME.ntx");
    const std::string byPlz_ = path("BYPLZ.ntx");
    const std::string staleRead_ = std::to_string(gen::kRead) + " " + std::to_string(ESTALE);
    const std::string refusedAtTheOpen_ = std::to_string(gen::kCorruption) + " " + std::to_string(ESTALE);
};

// Three stations hold the index; another tool changes a key in place. Station A finds it at its next
// seek, opens its files again (the index refused, noted) and builds it; B, which had read the index
// and found the change too, and C, which had not looked at it since, still hold the old file. Their
// next saves, of a field that is no key of the index (a unit that would only bind the index) and of
// names, all reach the index built again: B's first is refused with a true word (the index was built
// again after it found it unfit: open the table again), and done once B has; C takes the new file up.
// Afterwards the index opens without a second build and holds every station's names.
TEST_F(IndexUnderStationsTest, OneForeignWriteOfAnIndexCostsOneBuild) {
    ASSERT_NO_FATAL_FAILURE(makeTable());
    Station a(table_, byName_);
    Station b(table_, byName_);
    Station c(table_, byName_);
    ASSERT_TRUE(a.opened() && b.opened() && c.opened());
    EXPECT_EQ(a.ask("walk"), "done");
    EXPECT_EQ(b.ask("walk"), "done");
    // C's units meet the index changed by another station first, still at its name.
    EXPECT_EQ(a.ask("rename 11 ADAM"), "done");
    EXPECT_EQ(c.ask("price 12"), "done");
    ASSERT_NO_FATAL_FAILURE(changeAKeyAsATool(byName_));
    EXPECT_EQ(a.ask("find S7"), staleRead_);
    EXPECT_EQ(b.ask("find S7"), staleRead_);
    EXPECT_EQ(a.ask("reopen"), refusedAtTheOpen_);
    EXPECT_EQ(a.ask("build"), "done");
    EXPECT_TRUE(StaleIndexes::read(table_).empty());

    EXPECT_EQ(b.ask("price 5"), staleRead_) << "a unit written without the index built again";
    EXPECT_EQ(c.ask("price 6"), "done");
    EXPECT_EQ(b.ask("reopen"), "done");
    EXPECT_EQ(b.ask("price 5"), "done");
    EXPECT_EQ(c.ask("save 7 CLARA"), "done");
    EXPECT_EQ(b.ask("save 8 BERTA"), "done");
    EXPECT_EQ(a.ask("save 9 ANTON"), "done");
    EXPECT_EQ(c.ask("price 10"), "done");
    for (Station* s : {&a, &b, &c}) {
        EXPECT_EQ(s->ask("find CLARAX"), "found");
        EXPECT_EQ(s->ask("close"), "done");
        EXPECT_EQ(s->end(), 0);
    }

    EXPECT_TRUE(StaleIndexes::read(table_).empty());
    EXPECT_EQ(openError(byName_), "") << "the index built again was refused: a second build";
    ASSERT_TRUE(open(table_));
    ASSERT_TRUE(area().addIndex(byName_));
    for (const char* name : {"ADAM", "CLARA", "CLARAX", "BERTA", "BERTAX", "ANTON", "ANTONX"})
        EXPECT_TRUE(area().seek(Value(name))) << name;
    EXPECT_EQ(area().checkOrders(), "");
    ASSERT_TRUE(close());
    EXPECT_EQ(perlDisagreement(table_, byName_), "");
}

// A station holds both indexes, idle since its open; another station appends a record without the
// name index open. The first seek of the new name, by either index in control, is refused (the read
// error, ESTALE) and never answered "not found"; the index is noted to be built again.
TEST_F(IndexUnderStationsTest, TheFirstSeekInAnIndexAnotherStationLeftOutIsRefused) {
    for (bool byNameFirst : {true, false}) {
        SCOPED_TRACE(byNameFirst ? "the name index opened first" : "the name index opened second");
        ASSERT_NO_FATAL_FAILURE(makeTable());
        ErrorLog log;
        setErrorHandler(log.handler());
        ASSERT_TRUE(select(1));
        ASSERT_TRUE(open(table_));
        ASSERT_TRUE(byNameFirst ? area().addIndex(byName_) && area().addIndex(byPlz_)
                                : area().addIndex(byPlz_) && area().addIndex(byName_));
        ASSERT_TRUE(area().setOrder(byNameFirst ? 1 : 2));
        ASSERT_TRUE(select(2));
        ASSERT_TRUE(open(table_));
        ASSERT_TRUE(area().addIndex(byPlz_));
        ASSERT_TRUE(area().appendBlank());
        ASSERT_TRUE(area().fieldPut("LIEFNAME", "NEWBIE"));
        ASSERT_TRUE(area().commit());
        area().unlockAll();
        ASSERT_TRUE(select(1));
        ASSERT_TRUE(log.errors.empty());
        EXPECT_FALSE(area().seek(Value("NEWBIE")));
        ASSERT_FALSE(log.errors.empty()) << "\"not found\" without an error";
        EXPECT_EQ(log.errors.front().genCode, gen::kRead);
        EXPECT_EQ(log.errors.front().osCode, ESTALE);
        setErrorHandler({});
        closeAll();
        EXPECT_EQ(StaleIndexes::read(table_), std::vector<std::string>{"BYNAME.ntx"});
        for (const char* f : {"SUPPLIER.dbf", "SUPPLIER.dbf-log", "SUPPLIER.dbf-stale", "BYNAME.ntx", "BYPLZ.ntx"})
            fs::remove(path(f));
        if (HasFailure())
            return;
    }
}

}  // namespace
}  // namespace host::db::test
