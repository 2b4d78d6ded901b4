// What the write path does to the files, seen through the file seam's hook: what a commit writes and
// flushes, that reading writes nothing, and that the journal is overwritten in place.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <map>
#include <string>

#include "platform/db/dbf_format.h"
#include "platform/db/journal.h"
#include "tests/platform/db/db_test_support.h"

namespace host::db::test {
namespace {

class WritePathTest : public DbTest {
protected:
    // SUPPLIER.DBF with n records and the indexes BYNAME (LIEFNAME) and BYPLZ (PLZ), closed.
    void makeSuppliers(int n) {
        ASSERT_TRUE(createTable("SUPPLIER", supplierFields()));
        ASSERT_TRUE(open("SUPPLIER", OpenOptions().setShared(false)));
        for (int i = 1; i <= n; ++i) {
            ASSERT_TRUE(area().appendBlank());
            ASSERT_TRUE(area().fieldPut("LIEFNAME", "N" + std::to_string(i * 7919 % 10007)));
            ASSERT_TRUE(area().fieldPut("PLZ", std::to_string(10000 + i)));
        }
        ASSERT_TRUE(area().createIndex("BYNAME", "BYNAME", "LIEFNAME"));
        ASSERT_TRUE(area().createIndex("BYPLZ", "BYPLZ", "PLZ"));
        ASSERT_TRUE(close());
    }

    void openWithIndexes(bool shared) {
        ASSERT_TRUE(open("SUPPLIER", OpenOptions().setShared(shared)));
        ASSERT_TRUE(area().addIndex("BYNAME"));
        ASSERT_TRUE(area().addIndex("BYPLZ"));
    }

    // Counts every write, flush and cut by operation and file name ("sync SUPPLIER.dbf").
    void countOperations() {
        operations_.clear();
        setFaultInjector([this](const char* op, const std::string& p) {
            ++operations_[std::string(op) + " " + std::filesystem::path(p).filename().string()];
            return true;
        });
    }
    int count(const std::string& key) const {
        auto it = operations_.find(key);
        return it == operations_.end() ? 0 : it->second;
    }

    std::map<std::string, int> operations_;
};

TEST_F(WritePathTest, ATableThatIsOnlyReadWritesAndFlushesNothing) {
    makeSuppliers(300);
    for (bool shared : {true, false}) {
        SCOPED_TRACE(shared ? "shared" : "exclusive");
        const std::string table = readFile(path("SUPPLIER.dbf"));
        const std::string byName = readFile(path("BYNAME.ntx"));
        countOperations();
        openWithIndexes(shared);
        WorkArea& a = area();
        int seen = 0;
        for (a.goTop(); !a.eof(); a.skip())
            ++seen;
        EXPECT_EQ(seen, 300);
        EXPECT_TRUE(a.seek(Value("N7919")));
        EXPECT_TRUE(a.commit());
        ASSERT_TRUE(close());
        EXPECT_TRUE(operations_.empty()) << operations_.begin()->first;
        EXPECT_EQ(readFile(path("SUPPLIER.dbf")), table);
        EXPECT_EQ(readFile(path("BYNAME.ntx")), byName);
    }
}

// One committed change: the journal is flushed once, before the files change; the table and the
// indexes the change touched are flushed, the others neither written nor flushed; the table once
// more for its cleared mark, which makes the commit last.
TEST_F(WritePathTest, ACommitFlushesTheJournalOnceAndOnlyTheFilesItChanged) {
    makeSuppliers(300);
    struct Case {
        const char* field;
        const char* value;
        int byNameSyncs;
        int byPlzSyncs;
    };
    const Case cases[] = {
        {"PREIS", "", 0, 0},
        {"LIEFNAME", "CHANGED", 1, 0},
        {"PLZ", "9999", 0, 1},
    };
    for (bool shared : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(shared ? "shared " : "exclusive ") + c.field);
            openWithIndexes(shared);
            WorkArea& a = area();
            ASSERT_TRUE(a.goTo(17));
            ASSERT_TRUE(a.lockRecord());
            Value value = std::string(c.field) == "PREIS"
                              ? Value(Number{shared ? 17.5 : 18.5, 2})
                              : Value(std::string(c.value) + (shared ? "S" : "X"));
            ASSERT_TRUE(a.fieldPut(c.field, value));
            countOperations();
            ASSERT_TRUE(a.commit());
            EXPECT_EQ(count("sync SUPPLIER.dbf-journal"), 1);
            EXPECT_EQ(count("sync SUPPLIER.dbf"), 2);
            EXPECT_EQ(count("sync BYNAME.ntx"), c.byNameSyncs);
            EXPECT_EQ(count("sync BYPLZ.ntx"), c.byPlzSyncs);
            EXPECT_EQ(count("write BYNAME.ntx") > 0, c.byNameSyncs > 0);
            EXPECT_EQ(count("write BYPLZ.ntx") > 0, c.byPlzSyncs > 0);
            EXPECT_EQ(count("truncate SUPPLIER.dbf-journal"), 0);

            // A second commit with nothing new touches no file.
            countOperations();
            ASSERT_TRUE(a.commit());
            EXPECT_TRUE(operations_.empty()) << operations_.begin()->first;
            setFaultInjector({});
            ASSERT_TRUE(close());
            EXPECT_EQ(area().checkOrders(), "");
        }
    }
}

TEST_F(WritePathTest, TheJournalIsOverwrittenInPlaceAndHoldsNoUnitBetweenUnits) {
    makeSuppliers(50);
    openWithIndexes(true);
    WorkArea& a = area();
    std::string journal = Journal::pathFor(path("SUPPLIER.dbf"));
    off_t size = -1;
    for (int i = 1; i <= 5; ++i) {
        ASSERT_TRUE(a.goTo(uint32_t(i)));
        ASSERT_TRUE(a.lockRecord());
        ASSERT_TRUE(a.fieldPut("LIEFNAME", "J" + std::to_string(i)));
        ASSERT_TRUE(a.commit());
        a.unlockAll();
        struct stat st {};
        ASSERT_EQ(::stat(journal.c_str(), &st), 0);
        if (size >= 0) {
            EXPECT_EQ(st.st_size, size) << "the journal changed its size";
        }
        size = st.st_size;
        // A finished unit leaves nothing to roll back, even should the table's mark be set again.
        std::string table = readFile(path("SUPPLIER.dbf"));
        EXPECT_FALSE(
            Journal::recover(path("SUPPLIER.dbf"), true, dbf::get32(table.data() + dbf::kOffUnitTag)));
    }
    ASSERT_TRUE(close());
    ASSERT_TRUE(open("SUPPLIER"));
    ASSERT_TRUE(area().addIndex("BYNAME"));
    EXPECT_TRUE(area().seek(Value("J3")));
    EXPECT_EQ(area().recno(), 3u);
}

// Under the file lock a shared table's changes wait for the unlock and go out as one unit; another
// station meanwhile reads the table and its indexes as they were, without waiting for any lock.
TEST_F(WritePathTest, AFileLockGathersTheChangesIntoOneUnitWhileOthersReadTheFormerState) {
    makeSuppliers(300);
    setLockWaitLimit(std::chrono::milliseconds(200));
    ErrorLog log;
    setErrorHandler(log.handler());
    openWithIndexes(true);
    WorkArea& writer = area();
    auto namesInOrder = [](WorkArea& a) {
        std::string names;
        a.setOrder(1);
        for (a.goTop(); !a.eof(); a.skip())
            names += std::string(a.fieldGet("LIEFNAME").text()) + ",";
        return names;
    };
    const std::string before = namesInOrder(writer);

    countOperations();
    ASSERT_TRUE(writer.lockFile());
    for (int i = 1; i <= 40; ++i) {
        ASSERT_TRUE(writer.appendBlank());
        ASSERT_TRUE(writer.fieldPut("LIEFNAME", "NEW" + std::to_string(i)));
        ASSERT_TRUE(writer.fieldPut("PLZ", std::to_string(20000 + i)));
    }
    for (uint32_t r = 1; r <= 40; ++r) {
        ASSERT_TRUE(writer.goTo(r));
        ASSERT_TRUE(writer.fieldPut("LIEFNAME", "CHG" + std::to_string(r)));
    }
    // The writer sees its own changes through its indexes.
    writer.setOrder(1);
    EXPECT_TRUE(writer.seek(Value("NEW40")));
    EXPECT_EQ(writer.recno(), 340u);
    EXPECT_TRUE(writer.seek(Value("CHG7")));
    EXPECT_EQ(writer.recno(), 7u);
    EXPECT_TRUE(operations_.empty()) << operations_.begin()->first;

    // Opened now, the reader has nothing cached: it reads every page from the files.
    openWithIndexes(true);
    WorkArea& reader = area();
    EXPECT_EQ(namesInOrder(reader), before);
    EXPECT_EQ(reader.lastRec(), 300u);

    writer.unlockAll();
    EXPECT_LE(count("write SUPPLIER.dbf-journal"), 3) << "more than one unit";
    EXPECT_EQ(count("sync SUPPLIER.dbf-journal"), 0) << "an unlock is not a commit";
    setFaultInjector({});
    EXPECT_TRUE(log.errors.empty()) << log.errors.front().description;

    EXPECT_EQ(reader.lastRec(), 340u);
    EXPECT_NE(namesInOrder(reader), before);
    EXPECT_TRUE(reader.seek(Value("CHG7")));
    EXPECT_EQ(reader.recno(), 7u);
    EXPECT_EQ(reader.checkOrders(), "");
    EXPECT_TRUE(log.errors.empty()) << log.errors.front().description;
    setLockWaitLimit(std::chrono::milliseconds(5000));
}

// After a crash of the machine the journal on disk can be an earlier unit's while a later unit's
// mark reached the disk (neither the later journal nor the earlier one's wiping were synced). That
// journal must not roll back the earlier, committed unit; the journal of the unit that set the mark
// still rolls it back.
TEST_F(WritePathTest, OnlyTheJournalOfTheUnitThatSetTheMarkIsRolledBack) {
    struct Case {
        const char* name;
        uint32_t tagStep;  // the tag the mark carries, from the committed unit's
        const char* expected;
    };
    const Case cases[] = {
        {"a later unit's mark", 1, "COMMITTED"},
        {"the committed unit's own mark", 0, "N3743"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        makeSuppliers(50);
        const std::string journal = Journal::pathFor(path("SUPPLIER.dbf"));
        std::string saved;
        setFaultInjector([&](const char* op, const std::string& p) {
            if (std::string(op) == "sync" && p == journal)
                saved = readFile(journal);
            return true;
        });
        openWithIndexes(true);
        ASSERT_TRUE(area().goTo(3));
        ASSERT_TRUE(area().lockRecord());
        ASSERT_TRUE(area().fieldPut("LIEFNAME", "COMMITTED"));
        ASSERT_TRUE(area().commit());
        setFaultInjector({});
        ASSERT_TRUE(close());
        ASSERT_FALSE(saved.empty());

        std::string table = readFile(path("SUPPLIER.dbf"));
        table[dbf::kOffIncomplete] = 1;
        dbf::put32(table.data() + dbf::kOffUnitTag, dbf::get32(table.data() + dbf::kOffUnitTag) + c.tagStep);
        writeFile(path("SUPPLIER.dbf"), table);
        writeFile(journal, saved);

        openWithIndexes(true);
        ASSERT_TRUE(area().goTo(3));
        std::string name(area().fieldGet("LIEFNAME").text());
        EXPECT_EQ(name.substr(0, name.find_last_not_of(' ') + 1), c.expected);
        EXPECT_EQ(area().checkOrders(), "");
        EXPECT_EQ(readFile(path("SUPPLIER.dbf"))[dbf::kOffIncomplete], 0);
        ASSERT_TRUE(close());
    }
}

}  // namespace
}  // namespace host::db::test
