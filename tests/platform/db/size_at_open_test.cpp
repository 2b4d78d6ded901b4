// The open of an index takes the file's size from the check of the open file instead of asking for
// it again. Another station may make the index longer between that check and the header's read
// under the lock: the station must then put its own new pages past the other's, never over them.

#include <gtest/gtest.h>

#include <string>

#include "platform/db/database.h"
#include "tests/platform/db/db_test_support.h"
#include "tests/platform/db/process_test_support.h"

namespace host::db::test {
namespace {

class SizeAtOpenTest : public DbTest {};

// Appends count records named prefix and a number, each committed.
bool appendNames(const std::string& prefix, int count) {
    for (int i = 0; i < count; ++i) {
        std::string number = std::to_string(1000 + i * 7919 % 1000);
        if (!area().appendBlank() || !area().fieldPut("LIEFNAME", prefix + number) || !area().commit())
            return false;
        area().unlockAll();
    }
    return true;
}

// The other station's keys all sort after the index's, so that its new pages hold the right edge
// of the tree and this station's path to the left edge reads none of them; this station's keys all
// sort before, and its first leaf to split takes a new page at the end it knows.
TEST_F(SizeAtOpenTest, PagesAnotherStationAddedBetweenTheOpensCheckAndItsHeaderStayWhole) {
    ASSERT_TRUE(createTable("LIEF", supplierFields()));
    ASSERT_TRUE(open("LIEF"));
    ASSERT_TRUE(area().createIndex("BYNAME", "BYNAME", "LIEFNAME"));
    ASSERT_TRUE(appendNames("M", 600));
    ASSERT_TRUE(close());
    const std::string index = path("BYNAME.ntx");
    uint64_t before = readFile(index).size();
    bool grown = false;
    setFaultInjector([&](const char* operation, const std::string& file) {
        if (!grown && std::string(operation) == "checked" && file == index) {
            grown = true;
            EXPECT_EQ(exitStatus(spawn([] {
                          return open("LIEF") && area().addIndex("BYNAME") && appendNames("Z", 300) &&
                                 close();
                      })),
                      0);
        }
        return true;
    });
    ASSERT_TRUE(open("LIEF"));
    ASSERT_TRUE(area().addIndex("BYNAME"));
    setFaultInjector({});
    ASSERT_TRUE(grown);
    ASSERT_GT(readFile(index).size(), before) << "the other station added no page";
    ASSERT_TRUE(appendNames("A", 300));
    EXPECT_EQ(area().checkOrders(), "");
    EXPECT_EQ(area().lastRec(), 1200u);
    ASSERT_TRUE(close());
    ASSERT_TRUE(open("LIEF"));
    ASSERT_TRUE(area().addIndex("BYNAME"));
    EXPECT_EQ(area().checkOrders(), "");
    ASSERT_TRUE(close());
}

}  // namespace
}  // namespace host::db::test
