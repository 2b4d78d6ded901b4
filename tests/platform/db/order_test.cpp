#include "platform/db/order.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/core/dates.h"
#include "platform/core/literal.h"
#include "platform/db/dbf_format.h"
#include "tests/platform/db/db_test_support.h"

namespace host::db::test {
using namespace std::string_literals;
namespace {

class OrderTest : public DbTest {
protected:
    // SUPPLIER.DBF holding the given names (PLZ = position, PREIS = prices[i] when given), open in a
    // new area with no index.
    WorkArea& suppliers(const std::vector<std::string>& names, const std::vector<double>& prices = {}) {
        EXPECT_TRUE(createTable("SUPPLIER", supplierFields()));
        EXPECT_TRUE(open("SUPPLIER"));
        WorkArea& a = area();
        for (size_t i = 0; i < names.size(); ++i) {
            EXPECT_TRUE(a.appendBlank());
            EXPECT_TRUE(a.fieldPut("LIEFNAME", names[i]));
            EXPECT_TRUE(a.fieldPut("PLZ", std::to_string(i + 1)));
            if (i < prices.size()) {
                EXPECT_TRUE(a.fieldPut("PREIS", Number{prices[i], 2}));
            }
        }
        a.unlockAll();
        return a;
    }

    static std::string trim(std::string s) {
        s.erase(s.find_last_not_of(' ') + 1);
        return s;
    }
    // The names in the controlling order, forwards and, to check skipping back, backwards.
    static std::string walk(WorkArea& a) {
        std::string forward, backward;
        for (a.goTop(); !a.eof(); a.skip())
            forward += trim(a.fieldGet("LIEFNAME").text()) + " ";
        for (a.goBottom(); !a.bof(); a.skip(-1))
            backward.insert(0, trim(a.fieldGet("LIEFNAME").text()) + " ");
        EXPECT_EQ(forward, backward);
        return forward;
    }
    static Block field(const char* name) {
        std::string n = name;
        return Block([n](const Args&) { return area().fieldGet(n); });
    }
};

TEST_F(OrderTest, KeysFollowTheCollationSetting) {
    std::vector<std::string> names = {"Zeta"_cp,  "Müller"_cp, "Mzab"_cp,
                                      "Mabel"_cp, "Nagel"_cp,  "Mueller"_cp};
    WorkArea& a = suppliers(names);
    ASSERT_TRUE(a.createIndex("BYNAME", "BYNAME", "LIEFNAME", field("LIEFNAME")));
    EXPECT_EQ(walk(a), "Mabel Mueller "s + "Müller"_cp + " Mzab Nagel Zeta ");
    EXPECT_EQ(a.checkOrders(), "");
    a.close();

    settings::setCollation(Collation::Bytes);
    WorkArea& b = suppliers(names);
    ASSERT_TRUE(b.createIndex("BYNAME", "BYNAME", "LIEFNAME"));
    EXPECT_EQ(walk(b), "Mabel Mueller Mzab "s + "Müller"_cp + " Nagel Zeta ");
}

TEST_F(OrderTest, OrderListControllingOrderAndKeyExpressions) {
    WorkArea& a = suppliers({"B", "C", "A"});
    ASSERT_TRUE(a.createIndex("BYNAME", "BYNAME", "LIEFNAME"));
    ASSERT_TRUE(a.createIndex("BYPLZ", "BYPLZ", "PLZ + LIEFNAME"));
    a.close();

    ASSERT_TRUE(open("SUPPLIER"));
    WorkArea& b = area();
    struct Codes : NotificationClient {
        std::vector<int> codes;
        void notify(int, int code) override { codes.push_back(code); }
    };
    auto client = std::make_shared<Codes>();
    b.registerClient(client);
    b.goBottom();
    EXPECT_EQ(b.order(), 0);
    EXPECT_EQ(b.orderKey(), "");
    client->codes.clear();
    ASSERT_TRUE(b.addIndex("byplz"));
    ASSERT_TRUE(b.addIndex("BYNAME.NTX"));
    // The place the order list gives is no move of the program's: no client hears of it.
    EXPECT_EQ(client->codes, std::vector<int>{});
    EXPECT_EQ(b.orderCount(), 2);
    EXPECT_EQ(b.order(), 1);   // the first one added controls
    EXPECT_EQ(b.recno(), 1u);  // on the first record of that order
    EXPECT_EQ(b.orderKey(), "PLZ + LIEFNAME");
    EXPECT_EQ(b.orderTag(2), "BYNAME");
    EXPECT_EQ(walk(b), "B C A ");

    b.goTo(2);
    EXPECT_TRUE(b.setOrder(Value("byname")));
    EXPECT_EQ(b.recno(), 2u);  // the pointer stays on its record
    EXPECT_EQ(b.orderKey(), "LIEFNAME");
    b.skip(-1);
    EXPECT_EQ(b.fieldGet("LIEFNAME"), Value("B         "));
    EXPECT_FALSE(b.setOrder(3));
    EXPECT_FALSE(b.setOrder(Value("nosuch")));
    EXPECT_FALSE(b.setOrder(Value(true)));
    EXPECT_EQ(b.order(), 2);
    EXPECT_TRUE(b.setOrder(0));
    EXPECT_EQ(walk(b), "B C A ");
    EXPECT_FALSE(client->codes.empty());
}

TEST_F(OrderTest, EveryIndexFollowsAppendsFieldWritesAndDeletes) {
    WorkArea& a = suppliers({"D", "B"});
    ASSERT_TRUE(a.createIndex("BYNAME", "BYNAME", "LIEFNAME"));
    ASSERT_TRUE(a.createIndex("BYPLZ", "BYPLZ", "PLZ + LIEFNAME"));
    ASSERT_TRUE(a.setOrder(1));
    ASSERT_TRUE(a.appendBlank());  // a blank key sorts first
    EXPECT_EQ(a.keyNo(), 1u);
    ASSERT_TRUE(a.fieldPut("LIEFNAME", "A"));
    ASSERT_TRUE(a.fieldPut("PLZ", "9"));
    ASSERT_TRUE(a.appendBlank());
    ASSERT_TRUE(a.fieldPut("LIEFNAME", "C"));
    a.goTo(1);  // the move writes record 4 and its keys
    ASSERT_TRUE(a.lockRecord());
    ASSERT_TRUE(a.fieldPut("LIEFNAME", "E"));
    a.unlockAll();
    EXPECT_EQ(walk(a), "A B C E ");
    EXPECT_EQ(a.checkOrders(), "");

    a.goTo(2);
    ASSERT_TRUE(a.lockRecord());
    ASSERT_TRUE(a.deleteMark());
    a.unlockAll();
    EXPECT_EQ(walk(a), "A B C E ");  // the filter is off
    settings::setDeleted(true);
    EXPECT_EQ(walk(a), "A C E ");
    a.setOrder(2);
    EXPECT_EQ(walk(a), "C E A ");  // "C" kept the blank PLZ of its append
    EXPECT_EQ(a.checkOrders(), "");
    a.close();

    ASSERT_TRUE(open("SUPPLIER"));
    ASSERT_TRUE(area().addIndex("BYNAME"));
    ASSERT_TRUE(area().addIndex("BYPLZ"));
    EXPECT_EQ(area().checkOrders(), "");
    EXPECT_EQ(walk(area()), "A C E ");
}

// A walk moves the current entry along and a record moved to is not copied for changes that may never
// come: each record reached must show its own bytes, not the last one's unwritten changes, and a
// change or deletion on the way must neither repeat nor skip a record.
TEST_F(OrderTest, AWalkThatChangesRecordsOnItsWayReachesEachOnceWithItsOwnValues) {
    WorkArea& a = suppliers({"E", "B", "F", "A", "D", "C"});
    ASSERT_TRUE(a.createIndex("BYNAME", "BYNAME", "LIEFNAME"));
    settings::setDeleted(true);
    std::string reached;
    for (a.goTop(); !a.eof(); a.skip()) {
        std::string name = trim(a.fieldGet("LIEFNAME").text());
        reached += name + " ";
        EXPECT_EQ(trim(a.fieldGet("PLZ").text()).size(), 1u) << name << " shows another record's change";
        ASSERT_TRUE(a.lockRecord());
        ASSERT_TRUE(a.fieldPut("PLZ", "x" + name));
        ASSERT_TRUE(a.fieldPut("PREIS", Number{double(name[0]), 2}));
        if (name == "C") {
            ASSERT_TRUE(a.deleteMark());
        }
        EXPECT_EQ(a.isDeleted(), name == "C");
    }
    a.unlockAll();
    EXPECT_EQ(reached, "A B C D E F ");
    EXPECT_EQ(walk(a), "A B D E F ");
    for (a.goBottom(); !a.bof(); a.skip(-1)) {
        std::string name = trim(a.fieldGet("LIEFNAME").text());
        EXPECT_EQ(a.fieldGet("PLZ"), Value("x" + name + "   "));
        EXPECT_EQ(a.fieldGet("PREIS").number(), double(name[0]));
        EXPECT_FALSE(a.isDeleted());
    }
    EXPECT_EQ(a.checkOrders(), "");
}

TEST_F(OrderTest, SeekExactSoftAndByPrefix) {
    WorkArea& a = suppliers({"MEIER", "MAIER", "MEYER", "MEIERHOFF", "SCHMIDT"});
    ASSERT_TRUE(a.createIndex("BYNAME", "BYNAME", "LIEFNAME"));
    struct Case {
        Value key;
        bool soft;
        bool found;
        const char* landsOn;  // "" for the end position
    };
    const Case cases[] = {
        {"MEIER", false, true, "MEIER"},
        {"MEIER     ", false, true, "MEIER"},  // padded to the key length
        {"MEI", false, true, "MEIER"},         // a prefix matches
        {"MEIERHOFF", false, true, "MEIERHOFF"},
        {"MEIERHOFFXYZ", false, false, ""},  // longer than the key: its first 10 bytes
        {"MEIERHOFFX", false, false, ""},
        {"MEIERHOFFX", true, false, "MEYER"},
        {"MF", true, false, "SCHMIDT"},
        {"ZZ", true, false, ""},
        {"ZZ", false, false, ""},
        {"", false, true, "MAIER"},
        {12, false, false, ""},  // another type than the order's
        {Value(), true, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key.typeLetter() + std::string(":") + c.key.text());
        a.goTo(2);
        EXPECT_EQ(a.seek(c.key, c.soft), c.found);
        EXPECT_EQ(a.found(), c.found);
        EXPECT_EQ(trim(a.fieldGet("LIEFNAME").text()), c.landsOn);
        EXPECT_EQ(a.eof(), std::string(c.landsOn).empty());
    }
    // The deleted filter applies to seeks.
    ASSERT_TRUE(a.seek("MEIER"));
    ASSERT_TRUE(a.lockRecord());
    ASSERT_TRUE(a.deleteMark());
    a.unlockAll();
    settings::setDeleted(true);
    EXPECT_TRUE(a.seek("MEIER"));
    EXPECT_EQ(trim(a.fieldGet("LIEFNAME").text()), "MEIERHOFF");
    EXPECT_FALSE(a.seek("MEIER   "s + " "));  // 9 bytes "MEIER    " match only MEIER itself
    EXPECT_TRUE(a.eof());
    // Without an order nothing is found.
    a.setOrder(0);
    EXPECT_FALSE(a.seek("MAIER"));
    EXPECT_TRUE(a.eof());
}

TEST_F(OrderTest, DateAndNumberKeysSortByValue) {
    WorkArea& a = suppliers({"P1", "P2", "P3", "P4"}, {10.5, -3.25, 0, -100});
    a.goTo(1);
    ASSERT_TRUE(a.lockRecord());
    ASSERT_TRUE(a.fieldPut("DATUM", makeDate(2023, 5, 1)));
    a.goTo(3);
    ASSERT_TRUE(a.lockRecord());
    ASSERT_TRUE(a.fieldPut("DATUM", makeDate(1999, 12, 31)));
    a.unlockAll();
    ASSERT_TRUE(a.createIndex("BYDATE", "BYDATE", "dtos(DATUM) + LIEFNAME"));
    EXPECT_EQ(walk(a), "P2 P4 P3 P1 ");  // the empty date (8 blanks) first
    EXPECT_TRUE(a.seek("19991231"));
    EXPECT_EQ(a.recno(), 3u);

    ASSERT_TRUE(a.createIndex("BYPRICE", "BYPRICE", "PREIS"));
    EXPECT_EQ(walk(a), "P4 P2 P3 P1 ");
    EXPECT_TRUE(a.seek(Number{-3.25, 2}));
    EXPECT_EQ(a.recno(), 2u);
    EXPECT_FALSE(a.seek(Number{1, 0}, true));
    EXPECT_EQ(a.recno(), 1u);
    EXPECT_FALSE(a.seek("10.50"));  // a text on a numeric order finds nothing
    EXPECT_TRUE(a.eof());
}

// A change is written to an index only where it changes the record's key there, which is told from
// the fields the key reads: a field read deep inside functions counts too, and one no key reads
// changes no key.
TEST_F(OrderTest, AComputedKeyFollowsEveryChangeOfAFieldItReads) {
    WorkArea& a = suppliers({"P1", "P2", "P3", "P4"}, {10.5, -3.25, 0, -100});
    ASSERT_TRUE(a.createIndex("BYPLZ", "BYPLZ", "UPPER(SUBSTR(TRIM(PLZ), 1, 2)) + LIEFNAME"));
    ASSERT_TRUE(a.createIndex("BYDATE", "BYDATE", "DTOS(DATUM) + STR(PREIS, 9, 2)"));
    ASSERT_TRUE(a.createIndex("BYNAME", "BYNAME", "LEFT(LIEFNAME, 2)"));
    struct Case {
        uint32_t recno;
        const char* field;
        Value value;
        const char* walkByPlz;
    };
    const Case cases[] = {
        {3, "PLZ", Value("ab"), "P1 P2 P4 P3 "},
        {1, "PREIS", Value(Number{-200, 2}), "P1 P2 P4 P3 "},
        {2, "DATUM", Value(makeDate(2020, 1, 2)), "P1 P2 P4 P3 "},
        {4, "AKTIV", Value(true), "P1 P2 P4 P3 "},
        {1, "LIEFNAME", Value("Z1"), "Z1 P2 P4 P3 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        a.goTo(c.recno);
        ASSERT_TRUE(a.lockRecord());
        ASSERT_TRUE(a.fieldPut(c.field, c.value));
        ASSERT_TRUE(a.commit());
        a.unlockAll();
        EXPECT_EQ(a.checkOrders(), "");
        ASSERT_TRUE(a.setOrder(1));
        EXPECT_EQ(walk(a), c.walkByPlz);
    }
}

TEST_F(OrderTest, AppendsOfABatchAreInTheirIndexesBeforeTheCommit) {
    // Exclusive and under the file lock the appends gather in one unit, their keys going into the
    // indexes together; the area's own seeks, counts and walks see each of them at once.
    for (bool shared : {false, true}) {
        SCOPED_TRACE(shared ? "file lock" : "exclusive");
        ASSERT_TRUE(createTable("SUPPLIER", supplierFields()));
        ASSERT_TRUE(open("SUPPLIER", OpenOptions().setShared(shared)));
        WorkArea& a = area();
        ASSERT_TRUE(a.createIndex("BYNAME", "BYNAME", "LIEFNAME", {}, true));
        ASSERT_TRUE(a.createIndex("BYPLZ", "BYPLZ", "PLZ"));
        ASSERT_TRUE(a.setOrder(1));
        if (shared) {
            ASSERT_TRUE(a.lockFile());
        }
        for (int i = 0; i < 300; ++i) {
            ASSERT_TRUE(a.appendBlank());
            ASSERT_TRUE(a.fieldPut("LIEFNAME", "N" + std::to_string(1000 + i * 7 % 300)));
            ASSERT_TRUE(a.fieldPut("PLZ", std::to_string(99999 - i)));
            if (i == 120) {
                ASSERT_TRUE(a.seek(std::string("N1119")));  // 17 * 7
                EXPECT_EQ(a.recno(), 18u);
                EXPECT_EQ(a.keyCount(), 121u);
            }
        }
        ASSERT_TRUE(a.appendBlank());
        EXPECT_EQ(a.keyNo(), 1u);  // the blank key sorts first
        EXPECT_EQ(a.keyCount(), 301u);
        ASSERT_TRUE(a.fieldPut("LIEFNAME", "ZZ"));
        ASSERT_TRUE(a.seek(std::string("N1000")));
        EXPECT_EQ(a.recno(), 1u);
        ASSERT_TRUE(a.seek(std::string("ZZ")));
        EXPECT_EQ(a.recno(), 301u);
        EXPECT_EQ(a.keyNo(), 301u);
        ASSERT_TRUE(a.commit());
        a.unlockAll();
        EXPECT_EQ(a.checkOrders(), "");
        ASSERT_TRUE(close());

        ASSERT_TRUE(open("SUPPLIER", OpenOptions().setShared(shared)));
        ASSERT_TRUE(area().addIndex("BYNAME"));
        ASSERT_TRUE(area().addIndex("BYPLZ"));
        EXPECT_EQ(area().checkOrders(), "");
        EXPECT_EQ(area().keyCount(), 301u);
        ASSERT_TRUE(area().seek(std::string("N1000")));
        EXPECT_EQ(area().recno(), 1u);
        ASSERT_TRUE(area().seek(std::string("N1299")));  // 257 * 7 % 300
        EXPECT_EQ(area().recno(), 258u);
        ASSERT_TRUE(area().setOrder(2));
        EXPECT_EQ(area().keyCount(), 301u);
        area().goTop();
        EXPECT_EQ(area().recno(), 301u);  // blank PLZ first, then 99700 of record 300
        area().skip();
        EXPECT_EQ(area().recno(), 300u);
        ASSERT_TRUE(close());
    }
}

TEST_F(OrderTest, KeyNumberAndRelativePosition) {
    WorkArea& a = suppliers({"E", "D", "C", "B", "A"});
    a.goTop();
    EXPECT_EQ(a.relativePosition(), 0);  // first record in record order
    a.goTo(3);
    EXPECT_EQ(a.keyNo(), 3u);
    EXPECT_EQ(a.relativePosition(), 50);
    ASSERT_TRUE(a.createIndex("BYNAME", "BYNAME", "LIEFNAME"));
    a.goTo(2);  // "D": 4th of 5
    EXPECT_EQ(a.keyNo(), 4u);
    EXPECT_EQ(a.keyCount(), 5u);
    EXPECT_EQ(a.relativePosition(), 75);
    a.goTo(1);
    EXPECT_EQ(a.relativePosition(), 100);
    a.goTo(5);
    EXPECT_EQ(a.relativePosition(), 0);
    a.skip(-1);
    a.goTo(0);
    EXPECT_EQ(a.keyNo(), 0u);
    EXPECT_EQ(a.relativePosition(), 100);
}

TEST_F(OrderTest, IndexFilesThatCannotServeAreErrorsAndTheTableStaysOpen) {
    WorkArea& a = suppliers({"A", "B"});
    ASSERT_TRUE(a.createIndex("GOOD", "GOOD", "LIEFNAME"));
    a.close();
    // An index whose stored expression the evaluator does not know.
    {
        NtxOptions options{"IIF(AKTIV, LIEFNAME, PLZ)", 10, 0, false, Collation::German};
        NtxIndex::create(path("FOREIGN.ntx"), options);
    }
    std::filesystem::copy_file(path("GOOD.ntx"), path("CUT.ntx"));
    std::filesystem::resize_file(path("CUT.ntx"), 700);

    ASSERT_TRUE(open("SUPPLIER"));
    ErrorLog log;
    setErrorHandler(log.handler());
    for (const char* name : {"FOREIGN", "CUT", "MISSING"}) {
        SCOPED_TRACE(name);
        log.errors.clear();
        EXPECT_FALSE(area().addIndex(name));
        ASSERT_EQ(log.errors.size(), 1u);
        EXPECT_FALSE(log.errors[0].description.empty());
        EXPECT_NE(log.errors[0].fileName.find(name), std::string::npos) << log.errors[0].fileName;
    }
    EXPECT_EQ(log.errors[0].osCode, ENOENT);
    EXPECT_TRUE(used());
    EXPECT_EQ(area().orderCount(), 0);
    EXPECT_TRUE(area().addIndex("GOOD"));
    EXPECT_EQ(walk(area()), "A B ");
}

// Several indexes added in one call join the order list in the order given, as one call each would;
// the first that cannot serve ends the call with its own error, and those before it stay.
TEST_F(OrderTest, IndexesAddedTogetherJoinInOrderUpToTheFirstThatFails) {
    WorkArea& a = suppliers({"C", "A", "B"});
    ASSERT_TRUE(a.createIndex("BYNAME", "BYNAME", "LIEFNAME"));
    ASSERT_TRUE(a.createIndex("BYPLZ", "BYPLZ", "PLZ"));
    a.close();
    std::filesystem::copy_file(path("BYNAME.ntx"), path("CUT.ntx"));
    std::filesystem::resize_file(path("CUT.ntx"), 700);

    ASSERT_TRUE(open("SUPPLIER"));
    ASSERT_TRUE(area().addIndexes({"BYPLZ", "BYNAME"}));
    EXPECT_EQ(area().orderCount(), 2);
    EXPECT_EQ(area().order(), 1);
    EXPECT_EQ(area().recno(), 1u) << "not at the top of the controlling order";
    EXPECT_EQ(walk(area()), "C A B ");
    ASSERT_TRUE(area().setOrder(2));
    EXPECT_EQ(walk(area()), "A B C ");
    ASSERT_TRUE(close());

    ErrorLog log;
    setErrorHandler(log.handler());
    struct Case {
        const char* bad;
        int osCode;
    };
    for (Case c : {Case{"CUT", 0}, Case{"MISSING", ENOENT}}) {
        SCOPED_TRACE(c.bad);
        ASSERT_TRUE(open("SUPPLIER"));
        log.errors.clear();
        EXPECT_FALSE(area().addIndexes({"BYNAME", c.bad, "BYPLZ"}));
        ASSERT_EQ(log.errors.size(), 1u);
        EXPECT_NE(log.errors[0].fileName.find(c.bad), std::string::npos) << log.errors[0].fileName;
        EXPECT_EQ(log.errors[0].osCode, c.osCode);
        EXPECT_EQ(area().orderCount(), 1);
        EXPECT_EQ(walk(area()), "A B C ");
        ASSERT_TRUE(close());
    }
}

TEST_F(OrderTest, CreatingAnIndexNeedsTheTableFreeOfOtherLocks) {
    suppliers({"A", "B"});
    int first = selected();
    ASSERT_TRUE(open("SUPPLIER"));
    ASSERT_TRUE(area().lockRecord(1));
    ErrorLog log;
    setErrorHandler(log.handler());
    EXPECT_FALSE(area(first).createIndex("BYNAME", "BYNAME", "LIEFNAME"));
    ASSERT_EQ(log.errors.size(), 1u);
    EXPECT_EQ(log.errors[0].genCode, Error::kSharingViolation);
    EXPECT_FALSE(std::filesystem::exists(path("BYNAME.ntx")));
    area().unlockAll();
    EXPECT_TRUE(area(first).createIndex("BYNAME", "BYNAME", "LIEFNAME"));
    // The build's file lock is gone again.
    EXPECT_TRUE(area().lockRecord(1));
}

// A writer that appends a record and dies before the record is flushed leaves it blank, with the
// blank record's keys in every index.
TEST_F(OrderTest, AnAppendWhoseWriterDiedBeforeTheFlushIsABlankRecordWithItsKeys) {
    WorkArea& a = suppliers({"B", "C"});
    ASSERT_TRUE(a.createIndex("BYNAME", "BYNAME", "LIEFNAME"));
    ASSERT_TRUE(a.createIndex("BYPLZ", "BYPLZ", "PLZ + LIEFNAME"));
    a.close();
    pid_t child = ::fork();
    if (child == 0) {
        bool ok = open("SUPPLIER") && area().addIndex("BYNAME") && area().addIndex("BYPLZ") &&
                  area().appendBlank() && area().fieldPut("LIEFNAME", "A");
        ::_exit(ok ? 0 : 1);  // gone before the record's keys were filed
    }
    int status = waitForChild(child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    ASSERT_TRUE(open("SUPPLIER"));
    EXPECT_EQ(area().lastRec(), 3u);
    ASSERT_TRUE(area().addIndex("BYNAME"));
    EXPECT_EQ(area().checkOrders(), "");
    EXPECT_EQ(walk(area()), " B C ");  // the record as the file holds it: blank
    ASSERT_TRUE(area().addIndex("BYPLZ"));
    EXPECT_EQ(area().checkOrders(), "");
    ASSERT_TRUE(area().appendBlank());
    ASSERT_TRUE(area().fieldPut("LIEFNAME", "D"));
    area().unlockAll();
    EXPECT_EQ(area().checkOrders(), "");
    EXPECT_EQ(walk(area()), " B C D ");
}

TEST_F(OrderTest, AFailedAppendLeavesNoRecordAndNoKey) {
    WorkArea& a = suppliers({"A"});
    ASSERT_TRUE(a.createIndex("BYNAME", "BYNAME", "LIEFNAME"));
    // The record, then the count: fail the count.
    failNthOperation(path("SUPPLIER.dbf"), "write", 2);
    ErrorLog log;
    setErrorHandler(log.handler());
    EXPECT_FALSE(a.appendBlank());
    setFaultInjector({});
    EXPECT_EQ(log.errors.size(), 1u);
    EXPECT_EQ(a.lastRec(), 1u);
    EXPECT_EQ(a.checkOrders(), "");
    ASSERT_TRUE(a.appendBlank());
    ASSERT_TRUE(a.fieldPut("LIEFNAME", "B"));
    a.commit();
    EXPECT_EQ(a.checkOrders(), "");
    EXPECT_EQ(walk(a), "A B ");
}

// A unit whose second index refuses its pages is undone: neither the record nor a key of it stays.
// When the undoing cannot write that index either, the unit's record stays in the log and the next
// locker completes the unit from it: the record with all its keys. Never half of it.
TEST_F(OrderTest, AUnitFailingHalfwayIsUndoneOrCompletedNeverHalf) {
    struct Case {
        const char* name;
        int failingWrites;  // of the second index, from its first
        const char* expected;
    };
    const Case cases[] = {{"undone", 1, " A "}, {"completed by the next locker", 1000, "A B "}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WorkArea& a = suppliers({"A"});
        ASSERT_TRUE(a.createIndex("BYNAME", "BYNAME", "LIEFNAME"));
        ASSERT_TRUE(a.createIndex("BYPLZ", "BYPLZ", "PLZ + LIEFNAME"));
        ASSERT_TRUE(a.appendBlank());
        ASSERT_TRUE(a.fieldPut("LIEFNAME", "B"));
        ASSERT_TRUE(a.fieldPut("PLZ", "1"));
        std::string second = path("BYPLZ.ntx");
        setFaultInjector([&, seen = 0](const char* op, const std::string& p) mutable {
            return !(p == second && std::string(op) == "write" && ++seen <= c.failingWrites);
        });
        ErrorLog log;
        setErrorHandler(log.handler());
        EXPECT_FALSE(a.commit());
        setFaultInjector({});
        EXPECT_EQ(log.errors.size(), 1u);
        EXPECT_EQ(a.checkOrders(), "");
        EXPECT_EQ(walk(a), c.expected);
        ASSERT_TRUE(a.goTo(2));
        ASSERT_TRUE(a.lockRecord(2));
        ASSERT_TRUE(a.fieldPut("LIEFNAME", "C"));
        EXPECT_TRUE(a.commit());
        EXPECT_EQ(a.checkOrders(), "");
        setErrorHandler({});
        ASSERT_TRUE(close());
    }
}

}  // namespace
}  // namespace host::db::test
