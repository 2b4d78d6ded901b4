// An index reached by a path that goes back out of a linked folder ("link/..") lies where the file
// system takes that "..": in the parent of the folder the link leads to, not in the folder the path's
// letters name. The log and the note of indexes to build again name it by where it lies, so that
// another index of the same file name beside the table is never taken for it: neither refused for its
// missing changes nor built again in its stead.

#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <string>

#include "platform/db/stale_indexes.h"
#include "tests/platform/db/process_test_support.h"

namespace host::db::test {
namespace {

namespace fs = std::filesystem;

// The table's folder "lager" holds LIEF.dbf and BYNAME.ntx (on PLZ); the folder "archiv" holds another
// BYNAME.ntx of the table (on NAME). "lager/link" leads to "archiv/alt", so "lager/link/../BYNAME.ntx"
// is archiv's index.
class FolderPastALinkTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        fs::create_directories(path("lager"));
        fs::create_directories(path("archiv/alt"));
        fs::create_directory_symlink(path("archiv/alt"), path("lager/link"));
        ASSERT_TRUE(createTable(table_, {{"NAME", 'C', 10, 0}, {"PLZ", 'C', 5, 0}}));
        ASSERT_TRUE(open(table_));
        ASSERT_TRUE(area().createIndex(byName_, "N", "NAME"));
        ASSERT_TRUE(area().createIndex(byPlace_, "P", "PLZ"));
        for (const char* name : {"Anna", "Bernd", "Carl"})
            ASSERT_TRUE(area().appendBlank() && area().fieldPut("NAME", Value(name)) &&
                        area().fieldPut("PLZ", Value("12345")) && area().commit());
        ASSERT_TRUE(close());
    }

    // Opens the table with index as a station that may write: "" or "code oscode" of the first error.
    std::string openWith(const std::string& index) { return openWithIndexError(table_, index); }

    const std::string table_ = path("lager/LIEF.dbf");
    const std::string byPlace_ = path("lager/BYNAME.ntx");
    const std::string byName_ = path("archiv/BYNAME.ntx");
    const std::string pastTheLink_ = path("lager/link/../BYNAME.ntx");
    const std::string refused_ = std::to_string(gen::kCorruption) + " " + std::to_string(ESTALE);
};

// A station that works with archiv's index by the path past the link is killed in the middle of a
// change. The next open completes the table and leaves the index beside it as it was: it opens, fits
// and is noted nowhere. Archiv's index, which the log cannot lead to safely, is refused alone until it
// is built again; then it finds the change.
TEST_F(FolderPastALinkTest, AStationKilledInAChangeLeavesTheIndexOfTheSameNameBesideTheTableAlone) {
    pid_t station = spawn([&] {
        if (!open(table_) || !area().addIndex(pastTheLink_))
            return false;
        dieInAChange("Zora");
        return false;
    });
    int status = waitForChild(station);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the station was not killed in its change";

    EXPECT_EQ(openWith(byPlace_), "");
    EXPECT_EQ(openWith(byPlace_), "") << "the second time";
    ASSERT_TRUE(open(table_) && area().addIndex(byPlace_));
    EXPECT_EQ(area().checkOrders(), "");
    EXPECT_TRUE(area().goTo(1));
    EXPECT_EQ(area().fieldGet("NAME").text(), "Zora      ");
    ASSERT_TRUE(close());
    EXPECT_FALSE(StaleIndexes::holds(table_, DbFile::open(byPlace_, OpenMode::ReadOnly)));

    for (const std::string& index : {byName_, pastTheLink_}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(openWith(index), refused_);
    }
    ASSERT_TRUE(open(table_));
    ASSERT_TRUE(area().createIndex(pastTheLink_, "N", "NAME"));
    EXPECT_TRUE(area().seek(Value("Zora")));
    ASSERT_TRUE(close());
    EXPECT_EQ(openWith(byName_), "");
    EXPECT_FALSE(StaleIndexes::exists(table_));
}

// A station that notes archiv's index to be built again, having reached it by the path past the link
// (or by its own path), has that index refused, by either path, and not the one beside the table.
TEST_F(FolderPastALinkTest, AnIndexNotedByAPathPastALinkIsTheFileThatPathLeadsTo) {
    for (const std::string& noted : {pastTheLink_, byName_}) {
        SCOPED_TRACE(noted);
        StaleIndexes::add(table_, {noted});
        EXPECT_EQ(openWith(byPlace_), "");
        EXPECT_EQ(openWith(byName_), refused_);
        EXPECT_EQ(openWith(pastTheLink_), refused_);
        StaleIndexes::forget(table_, noted);
        ASSERT_FALSE(StaleIndexes::exists(table_));
        if (HasFailure())
            return;
    }
}

}  // namespace
}  // namespace host::db::test
