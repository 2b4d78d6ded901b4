/*
 * Exercises opening a table through DBOPEN against real table files: which work area it takes,
 * whether it adds an index, and what a failure shows and leaves behind. The fixture creates two
 * tables of the same structure, LIEF and ARTIKEL, and the tests read the outcome from the engine's
 * work areas and from the recorded message boxes. A derived fixture adds an exclusive holder to
 * provoke the sharing error and its Retry box. The last tests cover open groups, where DBBEGINOPEN
 * starts a list of opened tables that a failure or DBRECOVEROPEN closes and DBENDOPEN gives up.
 */
#include "library/data/table_open.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>

#include "tests/library/data/data_test_support.h"

namespace {

using data_test::DataTest;
using host::Value;

class TableOpenTest : public DataTest {
protected:
    void SetUp() override {
        DataTest::SetUp();
        ASSERT_TRUE(host::db::createTable("LIEF", supplierFields()));
        ASSERT_TRUE(host::db::createTable("ARTIKEL", supplierFields()));
        sentinel_ = [](const host::Error&) { return false; };
        host::setErrorHandler(sentinel_);
    }
    // The handler installed before DBOPEN is the one in place afterwards.
    void expectHandlerRestored() {
        host::ErrorHandler now = host::errorHandler();
        ASSERT_TRUE(now);
        EXPECT_EQ(now.target<bool (*)(const host::Error&)>(),
                  sentinel_.target<bool (*)(const host::Error&)>());
    }
    // Builds LIEF's own index, LIEF.ntx, by name.
    void makeOwnIndex(const std::string& table, const std::string& index) {
        int before = host::db::selected();
        // Without a new area, open uses the selected one, so a free area is selected first and the
        // caller's table stays open. The table is closed again before the caller's selection
        // returns, leaving just the index file behind.
        host::db::selectFree();
        ASSERT_TRUE(host::db::open(table, host::db::OpenOptions().setNewArea(false)));
        ASSERT_TRUE(host::db::area().createIndex(index, "NAME", "LIEFNAME"));
        host::db::close();
        host::db::select(before);
    }
    host::ErrorHandler sentinel_;
};

TEST_F(TableOpenTest, OpensSharedReadWriteInAFreeAreaThatStaysSelected) {
    ASSERT_TRUE(host::db::open("ARTIKEL", host::db::OpenOptions().setNewArea(false)));  // area 1 in use
    EXPECT_TRUE(DBOPEN({}, {}, "LIEF"));
    // Area 1 holds ARTIKEL, so a DBOPEN without a first argument moves on to area 2 and leaves it
    // selected.
    EXPECT_EQ(host::db::selected(), 2);
    EXPECT_EQ(host::db::alias(), "LIEF");
    EXPECT_TRUE(host::db::area().shared());
    EXPECT_FALSE(host::db::area().readOnly());
    EXPECT_EQ(host::db::area().orderCount(), 0);
    EXPECT_TRUE(boxes.empty());
    expectHandlerRestored();
}

TEST_F(TableOpenTest, PassesAliasSharingAndReadOnly) {
    // The arguments after the table are alias, shared and read-only: false asks for exclusive use,
    // true for read-only.
    EXPECT_TRUE(DBOPEN(true, "", "LIEF", "LF", false, true));
    EXPECT_EQ(host::db::alias(), "LF");
    EXPECT_FALSE(host::db::area().shared());
    EXPECT_TRUE(host::db::area().readOnly());
}

struct IndexCase {
    const char* label;
    std::string table;  // under the data directory
    std::string index;  // the file to create beside it
    // Nil and false differ: left out, the table's own index is added; only an explicit false
    // suppresses it.
    Value lIndex;
    int orders;
};

TEST_F(TableOpenTest, AddsTheIndexOfTheTablesOwnName) {
    std::filesystem::create_directory(path("data.v1"));
    ASSERT_TRUE(host::db::createTable(path("data.v1/USER.dbf"), supplierFields()));
    ASSERT_TRUE(host::db::createTable(path("data.v1/KUNDE"), supplierFields()));
    makeOwnIndex("LIEF", path("LIEF.ntx"));
    makeOwnIndex(path("data.v1/USER.dbf"), path("data.v1/USER.ntx"));
    makeOwnIndex(path("data.v1/KUNDE"), path("data.v1/KUNDE.ntx"));
    // A foreign index where the whole path would be cut at the directory's point.
    makeOwnIndex("ARTIKEL", path("data.ntx"));

    const IndexCase cases[] = {
        {"bare name", "LIEF", "", {}, 1},
        {"name with extension", path("data.v1/USER.dbf"), "", {}, 1},
        {"point only in the directory: the index beside the table", path("data.v1/KUNDE"), "", {}, 1},
        {"index flag off", "LIEF", "", false, 0},
    };
    for (const IndexCase& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_TRUE(DBOPEN({}, {}, c.table, {}, {}, {}, c.lIndex));
        EXPECT_EQ(host::db::area().orderCount(), c.orders);
        if (c.orders == 1) {
            // The count alone cannot tell the indexes apart: data.ntx would also give one order
            // for KUNDE. It lies one directory above data.v1, so comparing the directories exposes
            // the wrong choice.
            EXPECT_EQ(std::filesystem::path(host::db::area().orderFile(1)).parent_path(),
                      std::filesystem::path(host::db::area().fileName()).parent_path());
        }
        // LIEF occurs in two cases, so each case closes its table before the next one opens.
        host::db::close();
    }
    EXPECT_TRUE(boxes.empty());
}

TEST_F(TableOpenTest, MissingFileShowsTheErrorAndFailsKeepingTheCallersArea) {
    ASSERT_TRUE(host::db::open("ARTIKEL", host::db::OpenOptions().setNewArea(false)));
    EXPECT_FALSE(DBOPEN({}, {}, "FEHLT"));
    EXPECT_EQ(host::db::selected(), 1);
    // The attempt had area 2 to itself, since ARTIKEL occupies area 1; a failure must leave that
    // area unused and go back to 1.
    EXPECT_FALSE(host::db::used(2));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Error");
    EXPECT_NE(boxes[0].text.find(";File: "), std::string::npos);
    EXPECT_NE(boxes[0].text.find("FEHLT"), std::string::npos);
    EXPECT_EQ(boxes[0].style, data_box::kStyleOk);
    expectHandlerRestored();
}

TEST_F(TableOpenTest, WithoutMessagesAFailedOpenIsSilent) {
    // The eighth argument, false, turns the messages off; the return value is then the only sign
    // of the failure.
    EXPECT_FALSE(DBOPEN({}, {}, "FEHLT", {}, {}, {}, {}, false));
    EXPECT_TRUE(boxes.empty());
    expectHandlerRestored();
}

// The holder lives in the same process, in another work area, which is enough for the engine to
// refuse a second open.
class SharingTest : public TableOpenTest {
protected:
    // LIEF held exclusively by area 5.
    void holdExclusively() {
        host::db::select(5);
        ASSERT_TRUE(host::db::open("LIEF", host::db::OpenOptions().setNewArea(false).setShared(false)));
        // Area 1 is empty here, so the later checks for area 1 show that a refused open left
        // nothing in it.
        host::db::select(1);
    }
};

TEST_F(SharingTest, ExclusiveHolderOffersRetryUntilTheUserGivesUp) {
    holdExclusively();
    for (int giveUp : {data_box::kAbort, data_box::kIgnore}) {
        // Boxes accumulate, so without clearing, the second round would count six instead of
        // three.
        boxes.clear();
        // One answer per box: the first attempt and two retries each meet the holder, giving three
        // boxes, and the third answer ends the loop.
        answers = {data_box::kRetry, data_box::kRetry, giveUp};
        EXPECT_FALSE(DBOPEN({}, {}, "LIEF"));
        ASSERT_EQ(boxes.size(), 3u);
        for (const data_test::BoxCall& box : boxes) {
            // The engine's OS code for a table held exclusively elsewhere, as digits.
            EXPECT_EQ(box.title, "OS-Error: " + std::to_string(EACCES));
            EXPECT_EQ(box.style, data_box::kStyleAbortRetryIgnore);
            EXPECT_EQ(box.icon, data_box::kIconStop);
            EXPECT_NE(box.text.find(";File: "), std::string::npos);
        }
        EXPECT_EQ(host::db::selected(), 1);
        EXPECT_FALSE(host::db::used(1));
        expectHandlerRestored();
    }
}

TEST_F(SharingTest, RetryOpensOnceTheHolderHasClosed) {
    holdExclusively();
    // SetDataMessages returns the set it replaces, so installing an empty one is the way to get
    // hold of the recording set.
    DataMessages recording = SetDataMessages({});
    SetDataMessages(
        {[&](const Value& owner, const std::string& text, const std::string& title, int style, int icon) {
             // The holder goes away while the box is up, so the retry that follows succeeds. The
             // call is still passed on to be recorded, but its answer is dropped in favour of
             // Retry.
             host::db::close(5);
             recording.confirm(owner, text, title, style, icon);
             return data_box::kRetry;
         },
         recording.status});
    EXPECT_TRUE(DBOPEN({}, {}, "LIEF"));
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(host::db::alias(), "LIEF");
    // The wrapper refers to the local recording set, so it must be replaced before this test
    // returns.
    SetDataMessages(recording);
    expectHandlerRestored();
}

TEST_F(TableOpenTest, DamagedOwnIndexFailsTheOpen) {
    // The file bears the table's own name, so DBOPEN picks it up as the index, and its content is
    // no valid index.
    std::ofstream(path("LIEF.ntx"), std::ios::binary) << std::string(1024, 'x');
    EXPECT_FALSE(DBOPEN({}, {}, "LIEF"));
    EXPECT_FALSE(host::db::used(2));
    EXPECT_FALSE(host::db::used(1));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Error");
    // Silently: no box, and the table is not left open behind the failure either.
    boxes.clear();
    EXPECT_FALSE(DBOPEN({}, {}, "LIEF", {}, {}, {}, {}, false));
    EXPECT_TRUE(boxes.empty());
    for (int n = 1; n <= 3; ++n)
        EXPECT_FALSE(host::db::used(n)) << n;
}

// An application that tells the engine's errors in its own words has DBOPEN hand them to the
// handler DBOPEN replaced: the open fails as after the library's box, which is not shown. The
// retryable sharing error keeps its Retry box; switched off again, the library's box is back.
TEST_F(SharingTest, AnApplicationsHandlerTellsTheOpensErrorsWhenItAsksForThem) {
    std::vector<host::Error> told;
    host::setErrorHandler([&](const host::Error& error) {
        told.push_back(error);
        return false;
    });
    // Off again for the cases after this one, however it ends.
    struct SwitchedOff {
        // A failed ASSERT returns from the test at once; the destructor resets the switch on that
        // path too.
        ~SwitchedOff() { DbOpenErrorsToHandler(false); }
    } switchedOff;
    // The call returns the previous setting: false here, and true when it is switched off below.
    EXPECT_FALSE(DbOpenErrorsToHandler(true));
    ASSERT_TRUE(host::db::open("ARTIKEL", host::db::OpenOptions().setNewArea(false)));
    EXPECT_FALSE(DBOPEN({}, {}, "FEHLT"));
    EXPECT_TRUE(boxes.empty());
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].fileName.find("FEHLT"), std::string::npos) << told[0].fileName;
    EXPECT_EQ(host::db::selected(), 1);
    EXPECT_FALSE(host::db::used(2));
    // Silent stays silent.
    EXPECT_FALSE(DBOPEN({}, {}, "FEHLT", {}, {}, {}, {}, false));
    EXPECT_EQ(told.size(), 1u);

    holdExclusively();
    answers = {data_box::kAbort};
    EXPECT_FALSE(DBOPEN({}, {}, "LIEF"));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].style, data_box::kStyleAbortRetryIgnore);
    // The sharing error went to the box alone, so the handler's count has not moved.
    EXPECT_EQ(told.size(), 1u);

    EXPECT_TRUE(DbOpenErrorsToHandler(false));
    boxes.clear();
    EXPECT_FALSE(DBOPEN({}, {}, "FEHLT"));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Error");
    EXPECT_EQ(told.size(), 1u);
}

TEST_F(TableOpenTest, ReopeningInTheSameAreaIsASuccess) {
    // False as the first argument opens in the selected area, so the second call meets LIEF
    // already open under the same alias.
    ASSERT_TRUE(DBOPEN(false, {}, "LIEF"));
    EXPECT_TRUE(DBOPEN(false, {}, "LIEF"));
    EXPECT_EQ(host::db::alias(), "LIEF");
}

TEST_F(TableOpenTest, GroupFailureClosesTheGroupAndBreaksToTheCaller) {
    DBBEGINOPEN();
    ASSERT_TRUE(DBOPEN({}, {}, "LIEF"));
    ASSERT_TRUE(DBOPEN({}, {}, "ARTIKEL"));
    // Each successful open adds its table to the group's list in order, so index 1, counted from
    // zero, is ARTIKEL.
    ASSERT_EQ(DbOpenGroupList().array()->size(), 2u);
    EXPECT_EQ((*DbOpenGroupList().array())[1].text(), "ARTIKEL");

    bool broke = false;
    // Inside a group a failed open does not return false: it closes the listed tables, empties the
    // list and throws a Break with a nil value.
    try {
        DBOPEN({}, {}, "FEHLT");
    } catch (const host::Break& exit) {
        broke = true;
        EXPECT_TRUE(exit.value.isNil());
    }
    EXPECT_TRUE(broke);
    EXPECT_EQ(host::db::areaOf("LIEF"), 0);
    EXPECT_EQ(host::db::areaOf("ARTIKEL"), 0);
    EXPECT_EQ(DbOpenGroupList().array()->size(), 0u);
    expectHandlerRestored();
    // The group is over: a later failure answers.
    EXPECT_FALSE(DBOPEN({}, {}, "FEHLT"));
}

TEST_F(TableOpenTest, GroupEndKeepsTheTablesOpen) {
    DBRECOVEROPEN();  // empty list: nothing to close
    DBBEGINOPEN();
    ASSERT_TRUE(DBOPEN({}, {}, "LIEF"));
    DBENDOPEN();
    EXPECT_NE(host::db::areaOf("LIEF"), 0);
    EXPECT_FALSE(DBOPEN({}, {}, "FEHLT"));  // no group: answers
    // Ending the group dropped its list, so this recover finds nothing to close and LIEF stays
    // open.
    DBRECOVEROPEN();
    EXPECT_NE(host::db::areaOf("LIEF"), 0);
}

TEST_F(TableOpenTest, RecoverKeepsTheCallersSelection) {
    DBBEGINOPEN();
    ASSERT_TRUE(DBOPEN({}, {}, "LIEF"));
    // Area 7 is neither LIEF's nor one the recover needs, so finding it still selected shows that
    // closing LIEF did not move the caller.
    host::db::select(7);
    DBRECOVEROPEN();
    EXPECT_EQ(host::db::selected(), 7);
    EXPECT_EQ(host::db::areaOf("LIEF"), 0);
    DBENDOPEN();
}

}  // namespace
