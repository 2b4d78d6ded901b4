// The index check reports each way an index file can disagree with its table while its pages are
// sound: a record filed twice, a record filed under another record's key, a record without a key.
// A walk of such an index shows one record twice or misses one, so the check must not pass it.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>

#include "platform/db/dbf_format.h"
#include "platform/db/ntx_format.h"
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
    // The check's report and the names a walk of the index gives.
    std::pair<std::string, std::string> checkAndWalk() {
        EXPECT_TRUE(open("SUPPLIER"));
        WorkArea& a = area();
        EXPECT_TRUE(a.addIndex("BYNAME"));
        std::string report = a.checkOrders();
        std::string walked;
        for (a.goTop(); !a.eof(); a.skip()) {
            std::string name = a.fieldGet("LIEFNAME").text();
            walked += name.substr(0, name.find_last_not_of(' ') + 1) + " ";
        }
        a.close();
        return {report, walked};
    }
};

TEST_F(CheckOrdersTest, ReportsAnIndexThatFilesARecordTwiceOrMissesOne) {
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
         [this](DbFile&) { std::filesystem::resize_file(path("SUPPLIER.dbf"), 8192); }, "became shorter"},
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
