// Equal keys in another order than this engine files them: another tool writes the records of one
// key from the last to the first. Such an index is sound: its walks, seeks, changes of keys and the
// checks of it go on as in an index of this engine's, and no check calls it damaged.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/db/ntx_format.h"
#include "platform/db/stale_indexes.h"
#include "tests/platform/db/db_test_support.h"
#include "tests/platform/db/index_station.h"

namespace host::db::test {
namespace {

namespace fs = std::filesystem;
using namespace ntx;

std::string trimmed(std::string s) {
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

// Where each item of the tree lies in the file's bytes, in key order (a child's items before the
// item that follows the link to it).
std::vector<size_t> itemsInKeyOrder(const std::string& bytes) {
    std::vector<size_t> items;
    std::function<void(uint32_t, int)> walk = [&](uint32_t page, int depth) {
        ASSERT_LT(depth, 32);
        ASSERT_LE(page + kPageSize, bytes.size());
        const char* p = bytes.data() + page;
        int k = get16(p + kCountAt);
        for (int i = 0; i <= k; ++i) {
            size_t item = page + get16(p + kOffsetsAt + 2 * i);
            if (uint32_t child = get32(bytes.data() + item + kItemChildAt); child != 0)
                walk(child, depth + 1);
            if (i < k)
                items.push_back(item);
        }
    };
    walk(get32(bytes.data() + kRootAt), 0);
    return items;
}

class EqualKeysTest : public DbTest {
protected:
    // SUPPLIER with names that repeat in runs longer than a page (90 SMITH, 70 JONES, 40 MAIER) among
    // 100 others, and BYNAME.ntx on LIEFNAME as another tool writes it: the records of each name from
    // the last to the first, its own header (version 1, the bytes it does not know zero).
    void makeTable() {
        ASSERT_TRUE(createTable(table_, supplierFields()));
        ASSERT_TRUE(open(table_, OpenOptions().setShared(false)));
        for (int i = 1; i <= 300; ++i) {
            std::string name = i % 10 < 3 ? "SMITH" : i % 10 < 5 ? "JONES" : i % 10 == 5 ? "MAIER" : "S" + std::to_string(i);
            names_.push_back(name);
            ASSERT_TRUE(area().appendBlank());
            ASSERT_TRUE(area().fieldPut("LIEFNAME", name));
        }
        ASSERT_TRUE(area().createIndex(index_, "BYNAME", "LIEFNAME"));
        ASSERT_TRUE(close());
        std::string bytes = readFile(index_);
        std::vector<size_t> items = itemsInKeyOrder(bytes);
        ASSERT_EQ(items.size(), 300u);
        auto keyAt = [&](size_t item) { return bytes.substr(item + kItemKeyAt, 10); };
        for (size_t from = 0; from < items.size();) {
            size_t to = from;
            while (to < items.size() && keyAt(items[to]) == keyAt(items[from]))
                ++to;
            std::vector<uint32_t> records;
            for (size_t i = from; i < to; ++i)
                records.push_back(get32(&bytes[items[i] + kItemRecnoAt]));
            std::sort(records.rbegin(), records.rend());
            for (size_t i = from; i < to; ++i)
                put32(&bytes[items[i] + kItemRecnoAt], records[i - from]);
            from = to;
        }
        put16(&bytes[kVersionAt], 1);
        std::fill(bytes.begin() + kBindingAt, bytes.begin() + kPageSize, '\0');
        writeFile(index_, bytes);
    }

    // Walks the whole index forward and backward: every record once, names never going back.
    void expectWholeWalks(const std::vector<std::string>& names) {
        WorkArea& a = area();
        for (bool forward : {true, false}) {
            SCOPED_TRACE(forward ? "forward" : "backward");
            std::set<uint32_t> seen;
            std::string last;
            for (forward ? a.goTop() : a.goBottom(); !a.eof() && !a.bof(); a.skip(forward ? 1 : -1)) {
                std::string name = trimmed(std::string(a.fieldGet("LIEFNAME").text()));
                EXPECT_TRUE(seen.insert(a.recno()).second) << "record " << a.recno() << " twice";
                if (!last.empty()) {
                    EXPECT_TRUE(forward ? last <= name : last >= name) << last << " before " << name;
                }
                last = name;
                if (seen.size() > names.size())
                    break;
            }
            EXPECT_EQ(seen.size(), names.size());
        }
        // One step from a record reached by its number, not by a walk: from its own entry among its
        // equals, to the entry next to it in the file.
        std::vector<uint32_t> order;
        for (a.goTop(); !a.eof() && order.size() <= names.size(); a.skip())
            order.push_back(a.recno());
        for (size_t at : {size_t(1), size_t(5), order.size() / 3, order.size() / 2, order.size() - 2}) {
            ASSERT_TRUE(a.goTo(order[at]));
            ASSERT_TRUE(a.skip(1));
            EXPECT_EQ(a.recno(), order[at + 1]) << "after record " << order[at];
            ASSERT_TRUE(a.goTo(order[at]));
            ASSERT_TRUE(a.skip(-1));
            EXPECT_EQ(a.recno(), order[at - 1]) << "before record " << order[at];
        }
    }

    std::vector<std::string> names_;
    const std::string table_ = path("SUPPLIER.dbf");
    const std::string index_ = path("BYNAME.ntx");
};

// Opened, walked, checked, sought; keys changed out of a run, into it and appended to it; records
// deleted. Nothing is called damaged or noted to be built again, every check finds the index sound,
// and Perl's XBase reads it as the engine does.
TEST_F(EqualKeysTest, AnIndexWithEqualKeysFromTheLastRecordToTheFirstIsSoundForEveryUse) {
    ASSERT_NO_FATAL_FAILURE(makeTable());
    ErrorLog log;
    setErrorHandler(log.handler());
    ASSERT_TRUE(open(table_));
    ASSERT_TRUE(area().addIndex(index_));
    WorkArea& a = area();
    EXPECT_EQ(a.checkOrders(), "");
    ASSERT_NO_FATAL_FAILURE(expectWholeWalks(names_));
    for (const char* name : {"SMITH", "JONES", "MAIER", "S7"}) {
        EXPECT_TRUE(a.seek(Value(name))) << name;
        EXPECT_EQ(trimmed(std::string(a.fieldGet("LIEFNAME").text())), name);
    }
    // Out of a run (records in its middle, at its ends), into one, and appended to one.
    std::vector<std::string> names = names_;
    for (auto [recno, name] : {std::pair{21u, "ADAMS"}, std::pair{1u, "ZORN"}, std::pair{299u, "BECK"},
                               std::pair{57u, "SMITH"}, std::pair{150u, "JONES"}}) {
        SCOPED_TRACE(std::to_string(recno) + " " + name);
        ASSERT_TRUE(a.goTo(recno) && a.lockRecord(recno));
        ASSERT_TRUE(a.fieldPut("LIEFNAME", name));
        EXPECT_TRUE(a.commit());
        a.unlockAll();
        names[recno - 1] = name;
    }
    for (const char* name : {"SMITH", "MAIER"}) {
        ASSERT_TRUE(a.appendBlank());
        ASSERT_TRUE(a.fieldPut("LIEFNAME", name));
        EXPECT_TRUE(a.commit());
        a.unlockAll();
        names.push_back(name);
    }
    ASSERT_TRUE(a.goTo(33) && a.lockRecord(33) && a.deleteMark());
    EXPECT_TRUE(a.commit());
    a.unlockAll();
    EXPECT_TRUE(log.errors.empty()) << log.errors.front().description;
    EXPECT_EQ(a.checkOrders(), "");
    ASSERT_NO_FATAL_FAILURE(expectWholeWalks(names));
    ASSERT_TRUE(a.seek(Value("ADAMS")));
    EXPECT_EQ(a.recno(), 21u);
    setErrorHandler({});
    ASSERT_TRUE(close());
    EXPECT_TRUE(StaleIndexes::read(table_).empty());
    EXPECT_EQ(perlDisagreement(table_, index_), "");
}

// A station holds the index this engine built; the tool's file, written beside it, is renamed over it.
// The station takes the tool's file up at its next seek (its keys walked against the table) instead of
// refusing it, and goes on with it.
TEST_F(EqualKeysTest, AStationTakesUpSuchAnIndexRenamedOverTheOneItHolds) {
    ASSERT_NO_FATAL_FAILURE(makeTable());
    fs::rename(index_, path("TOOL.ntx"));
    ASSERT_TRUE(open(table_));
    ASSERT_TRUE(area().createIndex(index_, "BYNAME", "LIEFNAME"));
    ASSERT_TRUE(close());
    Station station(table_, index_);
    ASSERT_TRUE(station.opened());
    EXPECT_EQ(station.ask("walk"), "done");
    fs::rename(path("TOOL.ntx"), index_);
    EXPECT_EQ(station.ask("find JONES"), "found");
    EXPECT_EQ(station.ask("save 42 KLEIN"), "done");
    EXPECT_EQ(station.ask("find KLEINX"), "found");
    EXPECT_EQ(station.ask("close"), "done");
    EXPECT_EQ(station.end(), 0);
    EXPECT_TRUE(StaleIndexes::read(table_).empty());
    ASSERT_TRUE(open(table_));
    ASSERT_TRUE(area().addIndex(index_));
    EXPECT_EQ(area().checkOrders(), "");
    ASSERT_TRUE(close());
}

}  // namespace
}  // namespace host::db::test
