// The index check reports each way an index file can disagree with its table while its pages are
// sound: a record filed twice, a record filed under another record's key, a record without a key.
// A walk of such an index shows one record twice or misses one, so the check must not pass it.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>

#include "platform/db/dbf_format.h"
#include "platform/db/ntx_format.h"
#include "platform/db/stale_indexes.h"
#include "tests/platform/db/db_test_support.h"

namespace host::db::test {
namespace {

class CheckOrdersTest : public DbTest {
protected:
    // SUPPLIER.DBF with "Anna", "Berta", "Carl" as records 1 to 3 and BYNAME.NTX on LIEFNAME, closed.
    void threeSuppliers() {
        ASSERT_TRUE(createTable("SUPPLIER", supplierFields()));
        ASSERT_TRUE(open("SUPPLIER"));
        WorkArea& a = area();
        for (const char* name : {"Anna", "Berta", "Carl"}) {
            ASSERT_TRUE(a.appendBlank());
            ASSERT_TRUE(a.fieldPut("LIEFNAME", std::string(name)));
        }
        ASSERT_TRUE(a.createIndex("BYNAME", "BYNAME", "LIEFNAME",
                                  Block([](const Args&) { return area().fieldGet("LIEFNAME"); })));
        a.close();
    }
    // Changes the root page of BYNAME.NTX, a leaf of three keys; `item(i)` is the i-th key's item.
    void damageRoot(const std::function<void(char* page, const std::function<char*(int)>& item)>& damage) {
        std::string bytes = readFile(path("BYNAME.ntx"));
        ASSERT_GE(bytes.size(), 2 * ntx::kPageSize);
        char* page = bytes.data() + ntx::get32(bytes.data() + ntx::kRootAt);
        ASSERT_EQ(ntx::get16(page + ntx::kCountAt), 3);
        damage(page, [page](int i) { return page + ntx::get16(page + ntx::kOffsetsAt + 2 * i); });
        writeFile(path("BYNAME.ntx"), bytes);
    }
    // Where record n of SUPPLIER.dbf starts, from its header.
    uint64_t recordOffset(uint32_t recno) {
        std::string head = readFile(path("SUPPLIER.dbf")).substr(0, 12);
        return ntx::get16(head.data() + 8) + uint64_t(recno - 1) * ntx::get16(head.data() + 10);
    }
    std::string readRecordBytes(uint32_t recno) {
        std::string bytes = readFile(path("SUPPLIER.dbf"));
        return bytes.substr(recordOffset(recno), ntx::get16(bytes.data() + 10));
    }
    // Writes the fields' bytes from the record's first field on, as another program writes a
    // record without touching the index.
    void writeRecordFields(uint32_t recno, const std::string& fields) {
        DbFile file = DbFile::open(path("SUPPLIER.dbf"), OpenMode::ReadWrite);
        std::string padded = fields + std::string(10 - std::min<size_t>(fields.size(), 10), ' ');
        file.writeAt(recordOffset(recno) + 1, padded);
    }
    // The check's report and the names a walk of the index gives, walked before the check: an index
    // the check finds unfit is refused from then on, and noted to be built again.
    std::pair<std::string, std::string> checkAndWalk() {
        EXPECT_TRUE(open("SUPPLIER"));
        WorkArea& a = area();
        EXPECT_TRUE(a.addIndex("BYNAME"));
        std::string walked;
        for (a.goTop(); !a.eof(); a.skip()) {
            std::string name = a.fieldGet("LIEFNAME").text();
            walked += name.substr(0, name.find_last_not_of(' ') + 1) + " ";
        }
        std::string report = a.checkOrders();
        EXPECT_EQ(StaleIndexes::read(path("SUPPLIER.dbf")).size(), report.empty() ? 0u : 1u);
        a.close();
        return {report, walked};
    }
};

TEST_F(CheckOrdersTest, ReportsAnIndexThatFilesARecordTwiceOrMissesOne) {
    // Damage the disk made under a record that still fits: no comparison at the open finds it.
    host::test::takeIndexesAsKnownToFit(true);
    using Item = std::function<char*(int)>;
    struct Case {
        const char* what;
        std::function<void(char*, const Item&)> damage;
        const char* report;
        const char* walked;
    };
    const Case cases[] = {
        {"Berta's key leads to record 1",
         [](char*, const Item& item) { ntx::put32(item(1) + ntx::kItemRecnoAt, 1); },
         "BYNAME: record 1 has two keys", "Anna Anna Carl "},
        {"Carl's key leads to record 1",
         [](char*, const Item& item) { ntx::put32(item(2) + ntx::kItemRecnoAt, 1); },
         "BYNAME: record 1 has two keys", "Anna Berta Anna "},
        {"Berta filed under Bert", [](char*, const Item& item) { item(1)[ntx::kItemKeyAt + 4] = ' '; },
         "BYNAME: record 2 is filed under a wrong key", "Anna Berta Carl "},
        {"Carl's key dropped", [](char* page, const Item&) { ntx::put16(page + ntx::kCountAt, 2); },
         "BYNAME: record 3 has no key", "Anna Berta "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        threeSuppliers();
        EXPECT_EQ(checkAndWalk(), std::make_pair(std::string(), std::string("Anna Berta Carl ")));
        damageRoot(c.damage);
        EXPECT_EQ(checkAndWalk(), std::make_pair(std::string(c.report), std::string(c.walked)));
    }
}

// Another program changes records without the index: a seek that lands on a key whose record no
// longer gives it has found an index that does not fit its table, which is damage, never a find.
TEST_F(CheckOrdersTest, ASeekLandingOnAKeyItsRecordDoesNotGiveIsDamage) {
    struct Case {
        const char* what;
        std::vector<std::pair<uint32_t, std::string>> written;  // records as another program writes them
        const char* sought;
        bool soft;
        uint32_t recno;  // the record found; 0: the damage error
    };
    const Case cases[] = {
        {"Berta renamed by another program", {{2, "Bruno"}}, "Berta", false, 0},
        {"a soft seek landing on the renamed record", {{2, "Bruno"}}, "Bert", true, 0},
        {"the table rewritten in another order", {{1, "Carl"}, {3, "Anna"}}, "Anna", false, 0},
        {"another record renamed", {{2, "Bruno"}}, "Carl", false, 3},
        {"a field outside the key changed", {{2, "Berta     5311"}}, "Berta", false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        threeSuppliers();
        // Written while a station works with the index.
        ASSERT_TRUE(open("SUPPLIER"));
        ASSERT_TRUE(area().addIndex("BYNAME"));
        for (const auto& [recno, fields] : c.written)
            writeRecordFields(recno, fields);
        ErrorLog log;
        setErrorHandler(log.handler());
        bool found = area().seek(Value(std::string(c.sought)), c.soft);
        setErrorHandler({});
        if (c.recno == 0) {
            EXPECT_FALSE(found);
            ASSERT_EQ(log.errors.size(), 1u);
            EXPECT_EQ(log.errors[0].genCode, gen::kCorruption);
            EXPECT_NE(log.errors[0].fileName.find("BYNAME"), std::string::npos) << log.errors[0].fileName;
            EXPECT_NE(log.errors[0].description.find("does not fit its table"), std::string::npos)
                << log.errors[0].description;
        } else {
            EXPECT_TRUE(log.errors.empty());
            EXPECT_TRUE(found);
            EXPECT_EQ(area().recno(), c.recno);
        }
        closeAll();
    }
}

// A station's unit writes its records before its index pages. A seek that reads the record after
// the index meanwhile sees a key the record no longer gives; checked again under the header lock,
// which the writer holds to the end of its unit, the seek sees the unit whole. Only a key that
// still differs then is damage.
TEST_F(CheckOrdersTest, ARecordNewerThanItsIndexWhileAUnitIsWrittenIsNoDamage) {
    threeSuppliers();
    const std::string before[] = {readFile(path("SUPPLIER.dbf")), readFile(path("BYNAME.ntx"))};
    ASSERT_TRUE(open("SUPPLIER"));
    ASSERT_TRUE(area().addIndex("BYNAME"));
    ASSERT_TRUE(area().seek(Value(std::string("Berta"))));
    ASSERT_TRUE(area().lockRecord());
    ASSERT_TRUE(area().fieldPut("LIEFNAME", std::string("Bruno")));
    ASSERT_TRUE(area().commit());
    ASSERT_TRUE(close());
    const std::string afterRecord = readRecordBytes(2);
    const std::string afterIndex = readFile(path("BYNAME.ntx"));

    for (bool completes : {true, false}) {
        SCOPED_TRACE(completes ? "the writer completes its unit" : "nobody completes it");
        // The files put back as before the writer's unit stand for the moment before it, with a
        // station that has the table open.
        StationBeside station(path("SUPPLIER.dbf"));
        ASSERT_TRUE(station.opened());
        writeFile(path("SUPPLIER.dbf"), before[0]);
        writeFile(path("BYNAME.ntx"), before[1]);
        ASSERT_TRUE(open("SUPPLIER"));
        ASSERT_TRUE(area().addIndex("BYNAME"));
        // The writer in the middle of its unit: the header lock held, the record written.
        DbFile writer = DbFile::open(path("SUPPLIER.dbf"), OpenMode::ReadWrite);
        ASSERT_TRUE(writer.tryLock(dbf::kHeaderLock, 1));
        writer.writeAt(recordOffset(2), afterRecord);
        // While the seek waits for the header lock, the writer writes its index pages and ends.
        bool waited = false;
        setFaultInjector([&](const char* operation, const std::string& file) {
            if (std::string(operation) == "wait" && file.ends_with("SUPPLIER.dbf") && !waited) {
                waited = true;
                if (completes)
                    writeFile(path("BYNAME.ntx"), afterIndex);
                writer.unlock(dbf::kHeaderLock, 1);
            }
            return true;
        });
        ErrorLog log;
        setErrorHandler(log.handler());
        EXPECT_FALSE(area().seek(Value(std::string("Berta"))));
        setErrorHandler({});
        setFaultInjector({});
        EXPECT_TRUE(waited);
        if (completes) {
            EXPECT_TRUE(log.errors.empty()) << log.errors[0].description;
            EXPECT_TRUE(area().seek(Value(std::string("Bruno"))));
            EXPECT_EQ(area().recno(), 2u);
        } else {
            ASSERT_EQ(log.errors.size(), 1u);
            EXPECT_EQ(log.errors[0].genCode, gen::kCorruption);
        }
        writer.close();
        closeAll();
    }
}

// An error the handler declines stops the check before its end: it has found nothing, and says that
// it could not check instead of passing the indexes as sound.
TEST_F(CheckOrdersTest, SaysItCouldNotCheckWhenAnErrorStoppedIt) {
    struct Case {
        const char* what;
        std::function<void(DbFile& other)> hinder;
        const char* error;
    };
    const Case cases[] = {
        {"another station holds the header lock",
         [](DbFile& other) { ASSERT_TRUE(other.tryLock(dbf::kHeaderLock, 1)); }, "lock wait timed out"},
        {"another program cut the table short",
         [this](DbFile&) { std::filesystem::resize_file(path("SUPPLIER.dbf"), 8192); }, "cut the file short"},
    };
    auto limit = setLockWaitLimit(std::chrono::milliseconds(50));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(createTable("SUPPLIER", supplierFields()));
        ASSERT_TRUE(open("SUPPLIER", OpenOptions().setShared(false)));
        for (int i = 1; i <= 2000; ++i) {
            ASSERT_TRUE(area().appendBlank());
            ASSERT_TRUE(area().fieldPut("LIEFNAME", "N" + std::to_string(i * 7919 % 10007)));
        }
        ASSERT_TRUE(area().createIndex("BYNAME", "BYNAME", "LIEFNAME"));
        ASSERT_TRUE(close());
        ASSERT_TRUE(open("SUPPLIER"));
        ASSERT_TRUE(area().addIndex("BYNAME"));
        ASSERT_EQ(area().checkOrders(), "");

        DbFile other = DbFile::open(path("SUPPLIER.dbf"), OpenMode::ReadWrite);
        c.hinder(other);
        ErrorLog log;
        setErrorHandler(log.handler());
        std::string report = area().checkOrders();
        EXPECT_EQ(report.rfind("could not check: ", 0), 0u) << report;
        EXPECT_NE(report.find(c.error), std::string::npos) << report;
        ASSERT_EQ(log.errors.size(), 1u);
        EXPECT_EQ(report, "could not check: " + log.errors[0].description);
        other.close();
        closeAll();
        setErrorHandler({});
    }
    setLockWaitLimit(limit);
}

}  // namespace
}  // namespace host::db::test
