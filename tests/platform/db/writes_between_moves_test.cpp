// A move reads the table's header once, at its start, for all it asks of it (whether a unit is
// unfinished, the record count, the table's mark an index is judged by): what a station of another
// process wrote before the move is seen by it, however many moves the area made before.

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>

#include "tests/platform/db/index_station.h"
#include "tests/platform/db/three_suppliers.h"

namespace host::db::test {
namespace {

using WritesBetweenMovesTest = ThreeSuppliersTest;

// The area has both indexes open and has moved several times; a station in another process, which
// has only BYNAME open, then commits a change: it appends CarlX, the last name, or renames Anna
// (the table written without BYPLZ). The area's next move stands on CarlX at the bottom of BYNAME,
// or, moving in BYPLZ, refuses that index as one that lacks a change of its table.
TEST_F(WritesBetweenMovesTest, TheNextMoveSeesWhatAnotherStationWroteSinceTheLast) {
    struct Case {
        const char* what;
        const char* command;
        int order;                                 // the order the area moves in
        std::function<void(const ErrorLog&)> check;  // after the move
    };
    const Case cases[] = {
        {"another station appends the last name", "save 3 Carl", 1,
         [](const ErrorLog& log) {
             EXPECT_TRUE(log.errors.empty()) << log.errors.front().description;
             EXPECT_EQ(area().recno(), 4u);
             EXPECT_EQ(area().fieldGet("LIEFNAME").text(), "CarlX     ");
         }},
        {"another station writes the table without the area's index", "rename 1 Zora", 2,
         [](const ErrorLog& log) {
             ASSERT_FALSE(log.errors.empty()) << "the index taken as holding its table's last state";
             EXPECT_EQ(log.errors.front().osCode, ESTALE);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        makeTable();
        Station station(table_, byName_);
        ASSERT_TRUE(station.opened());
        ASSERT_TRUE(open(table_));
        ASSERT_TRUE(area().addIndexes({byName_, byPlz_}));
        ASSERT_TRUE(area().setOrder(c.order));
        ASSERT_TRUE(area().goTop());
        ASSERT_TRUE(area().skip(1));
        ASSERT_TRUE(area().goBottom());
        EXPECT_EQ(station.ask(c.command), "done");
        ErrorLog log;
        setErrorHandler(log.handler());
        if (c.order == 1)
            area().goBottom();
        else
            area().goTop();
        setErrorHandler({});
        c.check(log);
        EXPECT_EQ(station.ask("close"), "done");
        EXPECT_EQ(station.end(), 0);
        closeAll();
    }
}

}  // namespace
}  // namespace host::db::test
