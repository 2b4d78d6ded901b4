// Another program writes a table in place while a station keeps it open (an import fills a field no
// index holds). The next window of the table compares its index with the table, one pass, and finds
// it fitting; the windows after it, while the table stays as that write left it, take the index as
// that comparison found it instead of comparing it again at every open. An index no comparison took
// since the write, and every index after a further write, is still compared.

#include <gtest/gtest.h>

#include <string>

#include "tests/platform/db/damaged_leaf.h"
#include "tests/platform/db/db_test_support.h"
#include "tests/platform/db/index_station.h"
#include "tests/platform/db/tool_edits.h"

namespace host::db::test {
namespace {

class ComparedWhileStationsWorkTest : public DbTest {
protected:
    // LIEF with two indexes of the names, BYNAME and BYNAMES, enough suppliers for a branch root of
    // several leaves, closed: the record of its files names all three.
    void makeSuppliers() {
        ASSERT_TRUE(createTable("LIEF", supplierFields()));
        ASSERT_TRUE(open("LIEF"));
        ASSERT_TRUE(area().createIndex("BYNAME", "BYNAME", "LIEFNAME"));
        ASSERT_TRUE(area().createIndex("BYNAMES", "BYNAMES", "LIEFNAME"));
        for (int i = 0; i < 400; ++i)
            ASSERT_TRUE(area().appendBlank() && area().fieldPut("LIEFNAME", "S" + std::to_string(10000 + i)));
        ASSERT_TRUE(area().commit());
        ASSERT_TRUE(close());
    }
    // Another tool writes a postcode (no index holds it) into the record in place.
    void writePostcode(uint32_t recno, const std::string& postcode) {
        changeFieldAsAnotherTool(path("LIEF.dbf"), recno, 1 + 10, postcode);
    }
};

// Damage laid where only a comparison reads (the index's change time kept as the stations know it)
// tells which open compared: one that did refuses the index.
TEST_F(ComparedWhileStationsWorkTest, AnIndexComparedAfterAnotherProgramsWriteIsTakenAsFoundUntilTheTableChanges) {
    ASSERT_NO_FATAL_FAILURE(makeSuppliers());
    Station station(path("LIEF.dbf"), "BYNAME");
    ASSERT_TRUE(station.opened());
    // The station's save begins the session: the write after it is no station's.
    EXPECT_EQ(station.ask("price 2"), "done");
    writePostcode(3, "99999");
    EXPECT_EQ(openWithIndexError("LIEF", "BYNAME"), "") << "the comparison after the write";

    ASSERT_NO_FATAL_FAILURE(damageMiddleLeaf(path("BYNAME.ntx")));
    ASSERT_NO_FATAL_FAILURE(damageMiddleLeaf(path("BYNAMES.ntx")));
    EXPECT_EQ(openWithIndexError("LIEF", "BYNAME"), "") << "compared again, the table as the comparison found it";
    EXPECT_NE(openWithIndexError("LIEF", "BYNAMES"), "") << "taken without a comparison since the write";

    writePostcode(4, "88888");
    EXPECT_NE(openWithIndexError("LIEF", "BYNAME"), "") << "taken without a comparison since the second write";

    EXPECT_EQ(station.ask("close"), "done");
    EXPECT_EQ(station.end(), 0);
}

}  // namespace
}  // namespace host::db::test
