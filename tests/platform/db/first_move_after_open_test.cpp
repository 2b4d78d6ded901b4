// What the open's check of an index read, kept for the area's first move, stands for that move only
// while the file is as the check found it: a station of another process or another program that
// writes the index between the check and the move is seen by the move.

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "platform/db/ntx_format.h"
#include "tests/platform/db/index_station.h"
#include "tests/platform/db/three_suppliers.h"

namespace host::db::test {
namespace {

using FirstMoveAfterOpenTest = ThreeSuppliersTest;

// The table opened with both indexes at once: BYNAME, which controls, is checked first, and while
// the check of BYPLZ waits for a writer of that file, BYNAME is written: by a station in another
// process, which renames Anna, the first name, to Zora (one committed unit), or by another tool that
// changes a key in place. The area's first move stands on Berta in the first case; in the second it
// is refused as an index another program wrote while in use, never served from the pages the check
// read.
TEST_F(FirstMoveAfterOpenTest, AWriteOfTheControllingIndexBetweenItsCheckAndTheFirstMoveIsSeen) {
    struct Case {
        const char* what;
        bool byStation;
    };
    const Case cases[] = {{"a station of another process renames Anna", true},
                          {"another tool changes a key in place", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        makeTable();
        Station station(table_, byName_);
        ASSERT_TRUE(station.opened());
        // Another station in the middle of a change of BYPLZ: the check of that file waits for it.
        DbFile writer = DbFile::open(byPlz_, OpenMode::ReadWrite);
        ASSERT_TRUE(writer.tryLock(ntx::kLockOffset, ntx::kLockLength));
        std::string written;
        setFaultInjector([&](const char* operation, const std::string& file) {
            if (std::string(operation) == "wait" && file == byPlz_ && written.empty()) {
                if (c.byStation) {
                    written = station.ask("rename 1 Zora");
                } else {
                    std::string bytes = readFile(byName_);
                    ntx::put16(&bytes[ntx::kVersionAt], uint16_t(ntx::get16(&bytes[ntx::kVersionAt]) + 1));
                    writeFile(byName_, bytes);
                    written = "done";
                }
                writer.unlock(ntx::kLockOffset, ntx::kLockLength);
            }
            return true;
        });
        ErrorLog log;
        setErrorHandler(log.handler());
        ASSERT_TRUE(open(table_));
        bool added = area().addIndexes({byName_, byPlz_});
        setFaultInjector({});
        setErrorHandler({});
        EXPECT_EQ(written, "done");
        if (c.byStation) {
            EXPECT_TRUE(added);
            EXPECT_TRUE(log.errors.empty()) << log.errors.front().description;
            EXPECT_EQ(area().recno(), 2u);
            EXPECT_EQ(area().fieldGet("LIEFNAME").text(), "Berta     ");
            ASSERT_TRUE(area().skip(2));
            EXPECT_EQ(area().recno(), 1u);
            EXPECT_EQ(area().fieldGet("LIEFNAME").text(), "Zora      ");
        } else {
            ASSERT_FALSE(log.errors.empty());
            EXPECT_EQ(log.errors.front().genCode, gen::kRead);
            EXPECT_EQ(log.errors.front().osCode, ESTALE);
            EXPECT_EQ(log.errors.front().fileName, byName_);
        }
        EXPECT_EQ(station.ask("close"), "done");
        EXPECT_EQ(station.end(), 0);
        writer.close();
        closeAll();
    }
}

}  // namespace
}  // namespace host::db::test
