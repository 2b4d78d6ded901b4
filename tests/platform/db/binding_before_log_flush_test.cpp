// A commit writes, while the disk writes its log record, the binding of each index whose keys it
// leaves as they are: that binding keeps the file's marks and only moves the tag, as one of a unit
// that is not synced does, and a crash of the machine that keeps it without the record leaves the
// index one unit ahead of its table, which holds its state. Whatever else the unit writes in place
// waits for the record's flush. The power goes at that flush: the disk keeps every file as it stood
// then, but the log as its last flush left it. The next open takes every index as it is (nothing
// refused, nothing built again), and the table and its indexes are as before the commit.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/db/dbf_format.h"
#include "platform/db/index_binding.h"
#include "platform/db/stale_indexes.h"
#include "platform/db/unit_log.h"
#include "tests/platform/db/db_test_support.h"
#include "tests/platform/db/index_station.h"
#include "tests/platform/db/machines.h"
#include "tests/platform/db/named_suppliers.h"

namespace host::db::test {
namespace {

namespace fs = std::filesystem;

constexpr int kRecords = kNamedSuppliers;

uint32_t tableTag(const std::string& table) {
    return dbf::get32(table.data() + dbf::kOffUnitTag);
}

IndexBinding bindingOf(const std::string& index) {
    return IndexBinding::of(index.data());
}

class BindingBeforeLogFlushTest : public NamedSuppliersTest {
protected:
    void SetUp() override {
        NamedSuppliersTest::SetUp();
        // A unit of the first open that changes no key: every index gets a mark of its own, which
        // the units after it keep.
        ASSERT_TRUE(openTable() && area().goTo(1) && area().lockRecord() &&
                    area().fieldPut("PREIS", Value(Number{1.5, 2})) && area().commit());
        area().unlockAll();
        ASSERT_TRUE(close());
    }

    // From here on each file's image as its last flush left it; at the next flush of the log after
    // armCut, every file as its last flush left it and as it stands then.
    void watchFlushes() {
        for (const std::string& f : files())
            lastFlushed_[f] = plainRead(f);
        armed_ = false;
        flushedAtCut_.clear();
        standingAtCut_.clear();
        setFaultInjector([this](const char* operation, const std::string& file) {
            if (std::string(operation) != "sync")
                return true;
            if (armed_ && flushedAtCut_.empty() && file == log_) {
                flushedAtCut_ = lastFlushed_;
                for (const std::string& f : files())
                    standingAtCut_[f] = plainRead(f);
            }
            lastFlushed_[file] = plainRead(file);
            return true;
        });
    }
    void armCut() { armed_ = true; }

    // The power went at the log's flush: each file as given, the machine started again.
    void powerCut(const std::map<std::string, std::string>& images) {
        setFaultInjector({});
        closeAll();
        for (const auto& [file, image] : images)
            writeFile(file, image);
        runOn({"", "the run after the power cut"});
    }

    // Opens with both indexes: every error it met (none expected), and after it whether anything was
    // noted to be built again.
    void openAfterTheCut() {
        ErrorLog log;
        setErrorHandler(log.handler());
        EXPECT_TRUE(openTable());
        for (const Error& e : log.errors)
            ADD_FAILURE() << e.description;
        setErrorHandler({});
        EXPECT_EQ(area().checkOrders(), "");
        EXPECT_TRUE(StaleIndexes::read(table_).empty());
    }

    // Record 5 and both orders as before the lost commit: its old name and postcode found, the new
    // name not.
    void expectAsBeforeTheCommit() {
        ASSERT_TRUE(area().setOrder(1));
        EXPECT_FALSE(area().seek(Value(std::string("CHANGED"))));
        for (int i = 1; i <= kRecords; ++i) {
            ASSERT_TRUE(area().setOrder(1));
            EXPECT_TRUE(area().seek(Value(nameOf(i)))) << nameOf(i);
            EXPECT_EQ(area().recno(), uint32_t(i));
            ASSERT_TRUE(area().setOrder(2));
            EXPECT_TRUE(area().seek(Value(postcodeOf(i)))) << postcodeOf(i);
            EXPECT_EQ(area().recno(), uint32_t(i));
        }
    }

    // A save after the cut and a close leave files that open again as they should, also for Perl's
    // XBase.
    void expectWritableAfterwards() {
        ASSERT_TRUE(area().goTo(6) && area().lockRecord() &&
                    area().fieldPut("LIEFNAME", std::string("SIXTH")) && area().commit());
        area().unlockAll();
        ASSERT_TRUE(close());
        runOn(thisMachineNow());
        ASSERT_TRUE(openTable());
        ASSERT_TRUE(area().setOrder(1));
        EXPECT_TRUE(area().seek(Value(std::string("SIXTH"))));
        EXPECT_EQ(area().checkOrders(), "");
        // The name back, for the next case.
        ASSERT_TRUE(area().goTo(6) && area().lockRecord() && area().fieldPut("LIEFNAME", nameOf(6)) &&
                    area().commit());
        area().unlockAll();
        ASSERT_TRUE(close());
        EXPECT_TRUE(StaleIndexes::read(table_).empty());
        EXPECT_EQ(perlDisagreement(table_, path("BYNAME.ntx")), "");
    }

    std::vector<std::string> files() const { return {table_, log_, path("BYNAME.ntx"), path("BYPLZ.ntx")}; }

    void TearDown() override {
        runOn(thisMachineNow());
        DbTest::TearDown();
    }

    const std::string table_ = path("SUPPLIER.dbf");
    const std::string log_ = UnitLog::pathFor(table_);
    std::map<std::string, std::string> lastFlushed_;
    std::map<std::string, std::string> flushedAtCut_;
    std::map<std::string, std::string> standingAtCut_;
    bool armed_ = false;
};

// The first commit after an open, of a key of the index of names or of a field no index holds. At
// the log's flush the index of postcodes already carries the commit's tag with its marks as they
// were; nothing else of the commit is in any file.
TEST_F(BindingBeforeLogFlushTest, ACommitsBindingsWithoutItsRecordLeaveEveryIndexFitting) {
    struct Case {
        const char* field;
        Value value;
        bool namesChange;
    } cases[] = {{"LIEFNAME", Value(std::string("CHANGED")), true}, {"PREIS", Value(Number{777, 2}), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        watchFlushes();
        ASSERT_TRUE(openTable());
        const std::string table = plainRead(table_);
        const IndexBinding names = bindingOf(plainRead(path("BYNAME.ntx")));
        const IndexBinding postcodes = bindingOf(plainRead(path("BYPLZ.ntx")));
        armCut();
        ASSERT_TRUE(area().goTo(5) && area().lockRecord() && area().fieldPut(c.field, c.value) &&
                    area().commit());
        area().unlockAll();
        ASSERT_FALSE(flushedAtCut_.empty()) << "the commit did not flush its log";
        // Whatever was written in place before the log's flush reached the disk; the record did not.
        std::map<std::string, std::string> cut = standingAtCut_;
        cut[log_] = flushedAtCut_[log_];
        // The table, and the index whose keys change, untouched before the log's flush.
        EXPECT_EQ(cut[table_], table);
        const IndexBinding aheadOfPostcodes = bindingOf(cut[path("BYPLZ.ntx")]);
        EXPECT_EQ(aheadOfPostcodes.tag, tableTag(table) + 1) << "no binding written before the log's flush";
        EXPECT_EQ(aheadOfPostcodes.mark, postcodes.mark);
        EXPECT_EQ(aheadOfPostcodes.previous, postcodes.previous);
        EXPECT_NE(postcodes.mark, 0u);
        const IndexBinding aheadOfNames = bindingOf(cut[path("BYNAME.ntx")]);
        if (c.namesChange)
            EXPECT_EQ(aheadOfNames.tag, names.tag);
        else
            EXPECT_EQ(aheadOfNames.tag, tableTag(table) + 1);
        powerCut(cut);
        openAfterTheCut();
        ASSERT_TRUE(area().goTo(5));
        EXPECT_FALSE(area().fieldGet(c.field) == c.value) << "the lost commit is in the table";
        expectAsBeforeTheCommit();
        expectWritableAfterwards();
        if (HasFailure())
            return;
    }
}

// A unit that is not synced (two records' prices, ended by the unlock) after a checkpoint, then a
// commit. The disk may lose that unit whole, the table's header included, as it was never flushed:
// a binding of the commit written before the log's flush would then leave the index two units ahead
// of its table, which is refused and built again. The commit therefore writes it after the flush,
// and the index found at the cut is one unit ahead at most.
TEST_F(BindingBeforeLogFlushTest, NoBindingIsWrittenAheadOfAUnitThatIsNotSynced) {
    watchFlushes();
    ASSERT_TRUE(openTable());
    const uint64_t checkpointSize = setLogCheckpointSize(1);
    ASSERT_TRUE(area().goTo(3) && area().lockRecord() && area().fieldPut("LIEFNAME", std::string("THIRD")) &&
                area().commit());
    area().unlockAll();
    setLogCheckpointSize(checkpointSize);
    const uint32_t checkpointed = tableTag(plainRead(table_));
    ASSERT_EQ(tableTag(lastFlushed_[table_]), checkpointed) << "no checkpoint flushed the table";
    ASSERT_TRUE(area().goTo(7) && area().lockRecord() && area().fieldPut("PREIS", Value(Number{7.5, 2})) &&
                area().goTo(8) && area().lockRecord() && area().fieldPut("PREIS", Value(Number{8.5, 2})));
    area().unlockAll();
    ASSERT_EQ(tableTag(plainRead(table_)), checkpointed + 1) << "the prices were written by no unit";
    armCut();
    ASSERT_TRUE(area().goTo(5) && area().lockRecord() &&
                area().fieldPut("LIEFNAME", std::string("CHANGED")) && area().commit());
    area().unlockAll();
    ASSERT_FALSE(flushedAtCut_.empty()) << "the commit did not flush its log";
    // The disk lost the unit of prices with the table's header, as nothing flushed them; the index
    // of postcodes kept its header sector as it stood at the log's flush.
    std::map<std::string, std::string> cut = flushedAtCut_;
    cut[path("BYPLZ.ntx")] = standingAtCut_[path("BYPLZ.ntx")];
    ASSERT_EQ(tableTag(cut[table_]), checkpointed);
    EXPECT_LE(bindingOf(cut[path("BYPLZ.ntx")]).tag, checkpointed + 1);
    powerCut(cut);
    openAfterTheCut();
    ASSERT_TRUE(area().goTo(3));
    EXPECT_TRUE(area().fieldGet("LIEFNAME").text().starts_with("THIRD"));
    ASSERT_TRUE(area().goTo(5));
    EXPECT_TRUE(area().fieldGet("LIEFNAME").text().starts_with(nameOf(5)));
    ASSERT_TRUE(area().setOrder(2));
    for (int i = 1; i <= kRecords; ++i)
        EXPECT_TRUE(area().seek(Value(postcodeOf(i)))) << postcodeOf(i);
    ASSERT_TRUE(area().setOrder(1));
    EXPECT_TRUE(area().seek(Value(std::string("THIRD"))));
    EXPECT_FALSE(area().seek(Value(std::string("CHANGED"))));
    expectWritableAfterwards();
}

// A commit whose write of a binding before the log's flush fails, or whose flush of the log fails
// after those bindings: the commit fails as a whole, nothing of it stays in any file (the bindings
// written back), and the table opened again takes both indexes as they are and saves again.
TEST_F(BindingBeforeLogFlushTest, ACommitThatFailsAroundItsLogsFlushLeavesNothingOfItself) {
    struct Case {
        std::string file;
        const char* operation;
    } cases[] = {{path("BYPLZ.ntx"), "write"}, {log_, "sync"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.operation) + " of " + fs::path(c.file).filename().string());
        ASSERT_TRUE(openTable());
        const std::string table = plainRead(table_);
        const IndexBinding postcodes = bindingOf(plainRead(path("BYPLZ.ntx")));
        ASSERT_TRUE(area().goTo(5) && area().lockRecord() &&
                    area().fieldPut("LIEFNAME", std::string("CHANGED")));
        ErrorLog log;
        setErrorHandler(log.handler());
        failNthOperation(c.file, c.operation, 1);
        EXPECT_FALSE(area().commit());
        setFaultInjector({});
        setErrorHandler({});
        EXPECT_FALSE(log.errors.empty());
        EXPECT_EQ(plainRead(table_).substr(0, 32), table.substr(0, 32));
        const IndexBinding after = bindingOf(plainRead(path("BYPLZ.ntx")));
        EXPECT_EQ(after.tag, postcodes.tag) << "the failed commit's binding stayed";
        EXPECT_EQ(after.mark, postcodes.mark);
        closeAll();
        openAfterTheCut();
        ASSERT_TRUE(area().goTo(5));
        EXPECT_TRUE(area().fieldGet("LIEFNAME").text().starts_with(nameOf(5)));
        expectAsBeforeTheCommit();
        expectWritableAfterwards();
        if (HasFailure())
            return;
    }
}

}  // namespace
}  // namespace host::db::test
