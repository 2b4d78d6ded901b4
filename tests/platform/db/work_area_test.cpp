#include "platform/db/work_area.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "platform/core/dates.h"
#include "platform/core/literal.h"
#include "platform/core/yield_point.h"
#include "tests/platform/db/db_test_support.h"

namespace host::db::test {
namespace {

class WorkAreaTest : public DbTest {
protected:
    // SUPPLIER.DBF with records named A1..An (PLZ "1000n"), opened shared in a new area.
    WorkArea& openSuppliers(int records) {
        EXPECT_TRUE(createTable("SUPPLIER", supplierFields()));
        EXPECT_TRUE(open("SUPPLIER"));
        WorkArea& a = area();
        for (int i = 1; i <= records; ++i) {
            EXPECT_TRUE(a.appendBlank());
            EXPECT_TRUE(a.fieldPut("LIEFNAME", "A" + std::to_string(i)));
            EXPECT_TRUE(a.fieldPut("PLZ", "1000" + std::to_string(i)));
        }
        a.unlockAll();
        return a;
    }

    static std::string names(WorkArea& a) {
        std::string out;
        for (a.goTop(); !a.eof(); a.skip())
            out += trim(a.fieldGet("LIEFNAME").text()) + " ";
        return out;
    }
    static std::string trim(std::string s) {
        s.erase(s.find_last_not_of(' ') + 1);
        return s;
    }
};

TEST_F(WorkAreaTest, StructureAndFieldInformation) {
    WorkArea& a = openSuppliers(0);
    EXPECT_EQ(a.alias(), "SUPPLIER");
    EXPECT_EQ(a.fieldCount(), 5);
    EXPECT_EQ(a.fieldName(3), "PREIS");
    EXPECT_EQ(a.fieldPos("preis "), 3);
    EXPECT_EQ(a.fieldPos("NOSUCH"), 0);
    EXPECT_EQ(a.fieldType(4), 'D');
    EXPECT_EQ(a.fieldTypeCode(3), 4);
    EXPECT_EQ(a.fieldTypeCode(4), 16);
    EXPECT_EQ(a.fieldTypeCode(5), 8);
    EXPECT_EQ(a.fieldTypeCode(1), 1);
    EXPECT_EQ(a.fieldWidth(3), 9);
    EXPECT_EQ(a.fieldDecimals(3), 2);
    EXPECT_TRUE(a.fieldGet(0).isNil());
    EXPECT_TRUE(a.fieldGet(6).isNil());
}

TEST_F(WorkAreaTest, EmptyTableStandsAtTheEndPositionWithEmptyFields) {
    WorkArea& a = openSuppliers(0);
    EXPECT_TRUE(a.eof());
    EXPECT_TRUE(a.bof());
    EXPECT_EQ(a.recno(), 1u);
    EXPECT_EQ(a.lastRec(), 0u);
    EXPECT_EQ(a.fieldGet("LIEFNAME"), Value(std::string(10, ' ')));
    EXPECT_EQ(a.fieldGet("PREIS").number(), 0);
    EXPECT_EQ(a.fieldGet("PREIS").decimals(), 2);
    EXPECT_TRUE(a.fieldGet("DATUM").isDate());
    EXPECT_TRUE(a.fieldGet("DATUM").date().isEmpty());
    EXPECT_EQ(a.fieldGet("AKTIV"), Value(false));
    EXPECT_FALSE(a.fieldPut("LIEFNAME", "X"));  // nothing to write at the end position
}

TEST_F(WorkAreaTest, FieldValuesRoundTripThroughTheFile) {
    struct Case {
        const char* field;
        Value put;
        Value expected;
    };
    const Case cases[] = {
        {"LIEFNAME", "Müller"_cp, std::string("Müller"_cp) + "    "},
        {"LIEFNAME", "ABCDEFGHIJKLMN", "ABCDEFGHIJ"},  // cut at the width
        {"PREIS", Number{1234.5, 1}, Number{1234.5, 2}},
        {"PREIS", Number{-99.995, 3}, Number{-100.0, 2}},  // rounded half away from zero
        {"PREIS", Number{999999.99, 2}, Number{999999.99, 2}},
        {"DATUM", makeDate(2024, 2, 29), makeDate(2024, 2, 29)},
        {"DATUM", Date{}, Date{}},
        {"AKTIV", true, true},
    };
    WorkArea& a = openSuppliers(1);
    a.goTop();
    ASSERT_TRUE(a.lockRecord());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        ASSERT_TRUE(a.fieldPut(c.field, c.put));
        a.unlockAll();
        close();
        ASSERT_TRUE(open("supplier.dbf"));
        WorkArea& b = area();
        b.goTop();
        Value got = b.fieldGet(c.field);
        EXPECT_EQ(got.typeLetter(), c.expected.typeLetter());
        if (c.expected.isNumber()) {
            EXPECT_DOUBLE_EQ(got.number(), c.expected.number());
            EXPECT_EQ(got.decimals(), c.expected.decimals());
        } else {
            EXPECT_EQ(got, c.expected);
        }
        ASSERT_TRUE(b.lockRecord());
    }
}

TEST_F(WorkAreaTest, ValuesThatDoNotFitAreErrorsAndWriteNothing) {
    struct Case {
        const char* field;
        Value put;
        int genCode;
    };
    const Case cases[] = {
        {"PREIS", Number{1000000.0, 0}, gen::kDataWidth},  // 10 characters with decimals in a width of 9
        {"PREIS", Number{-100000.0, 2}, gen::kDataWidth},
        {"PREIS", "12", gen::kDataType},
        {"LIEFNAME", 12, gen::kDataType},
        {"DATUM", "20240101", gen::kDataType},
        {"AKTIV", Value(), gen::kDataType},
    };
    WorkArea& a = openSuppliers(1);
    a.goTop();
    ASSERT_TRUE(a.lockRecord());
    std::vector<Value> before = a.values();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        ErrorLog log;
        setErrorHandler(log.handler());
        EXPECT_FALSE(a.fieldPut(c.field, c.put));
        ASSERT_EQ(log.errors.size(), 1u);
        EXPECT_EQ(log.errors[0].genCode, c.genCode);
        EXPECT_FALSE(log.errors[0].description.empty());
        EXPECT_EQ(log.errors[0].field, c.field);
    }
    a.skip(0);
    EXPECT_EQ(a.values(), before);
    // Without a handler the error reaches the caller.
    setErrorHandler({});
    EXPECT_THROW(a.fieldPut("PREIS", Number{1e12, 0}), Error);
}

TEST_F(WorkAreaTest, RecordPointerMovesAndEnds) {
    WorkArea& a = openSuppliers(5);
    EXPECT_EQ(names(a), "A1 A2 A3 A4 A5 ");

    a.goTop();
    EXPECT_EQ(a.recno(), 1u);
    EXPECT_FALSE(a.bof());
    a.skip(-1);  // before the first: on the first, bof
    EXPECT_EQ(a.recno(), 1u);
    EXPECT_TRUE(a.bof());
    EXPECT_FALSE(a.eof());

    a.goBottom();
    EXPECT_EQ(a.recno(), 5u);
    a.skip(1);  // past the last: the end position
    EXPECT_TRUE(a.eof());
    EXPECT_FALSE(a.bof());
    EXPECT_EQ(a.recno(), 6u);
    EXPECT_EQ(a.fieldGet("LIEFNAME"), Value(std::string(10, ' ')));
    a.skip(1);  // stays
    EXPECT_EQ(a.recno(), 6u);
    a.skip(-1);  // from the end position onto the last record
    EXPECT_EQ(a.recno(), 5u);
    EXPECT_FALSE(a.eof());

    a.goTop();
    a.skip(3);
    EXPECT_EQ(a.recno(), 4u);
    a.skip(-10);
    EXPECT_EQ(a.recno(), 1u);
    EXPECT_TRUE(a.bof());
    a.skip(10);
    EXPECT_TRUE(a.eof());

    for (uint32_t n : {0u, 6u, 99u}) {
        a.goTo(n);
        EXPECT_TRUE(a.eof()) << n;
        EXPECT_EQ(a.recno(), 6u) << n;
    }
    a.goTo(3);
    EXPECT_EQ(a.fieldGet("PLZ"), Value("10003"));
}

TEST_F(WorkAreaTest, DeletedFilterPassesOverDeletedRecords) {
    WorkArea& a = openSuppliers(5);
    for (uint32_t r : {1u, 3u, 5u}) {
        a.goTo(r);
        ASSERT_TRUE(a.lockRecord());
        ASSERT_TRUE(a.deleteMark());
        EXPECT_TRUE(a.isDeleted());
    }
    a.unlockAll();
    EXPECT_EQ(names(a), "A1 A2 A3 A4 A5 ");
    settings::setDeleted(true);
    EXPECT_EQ(names(a), "A2 A4 ");
    a.goBottom();
    EXPECT_EQ(a.recno(), 4u);
    a.skip(-5);
    EXPECT_EQ(a.recno(), 2u);
    EXPECT_TRUE(a.bof());
    a.goTo(3);  // goto is not filtered
    EXPECT_TRUE(a.isDeleted());

    for (uint32_t r : {2u, 4u}) {
        a.goTo(r);
        ASSERT_TRUE(a.lockRecord());
        a.deleteMark();
    }
    a.unlockAll();
    a.goTop();
    EXPECT_TRUE(a.eof());
    EXPECT_TRUE(a.bof());
    EXPECT_EQ(a.recno(), 6u);

    a.goTo(2);
    ASSERT_TRUE(a.lockRecord());
    ASSERT_TRUE(a.recall());
    a.unlockAll();
    EXPECT_EQ(names(a), "A2 ");
}

// A save refused after some fields drops what it wrote: nothing of it reaches the file, not at the
// unlock, not at the commit.
TEST_F(WorkAreaTest, DiscardedChangesNeverReachTheFile) {
    WorkArea& a = openSuppliers(1);
    a.goTop();
    ASSERT_TRUE(a.lockRecord());
    ASSERT_TRUE(a.fieldPut("LIEFNAME", "CHANGED"));
    ASSERT_TRUE(a.fieldPut("PLZ", "99999"));
    a.discardChanges();
    EXPECT_EQ(a.fieldGet("LIEFNAME"), Value("A1        "));
    EXPECT_TRUE(a.commit());
    a.unlockAll();
    a.skip(0);
    EXPECT_EQ(a.fieldGet("LIEFNAME"), Value("A1        "));
    EXPECT_EQ(a.fieldGet("PLZ"), Value("10001"));
}

// A batch under the file lock dropped whole: its deletion, its change of a key and its appended
// records reach neither the table nor its index, by any commit or unlock after it, and the area
// stands on the record it stood on, as the file holds it, or at the end position from one appended.
TEST_F(WorkAreaTest, ADiscardedBatchNeverReachesTheFiles) {
    for (bool onAppended : {false, true}) {
        SCOPED_TRACE(onAppended ? "standing on an appended record" : "standing on a changed record");
        closeAll();
        std::filesystem::remove(path("SUPPLIER.DBF"));
        std::filesystem::remove(path("SUPPLIER.NTX"));
        WorkArea& a = openSuppliers(3);
        ASSERT_TRUE(a.createIndex("SUPPLIER", "SUPPLIER", "LIEFNAME"));
        ASSERT_TRUE(a.lockFile());
        a.goTo(2);
        ASSERT_TRUE(a.deleteMark());
        a.goTo(3);
        ASSERT_TRUE(a.fieldPut("LIEFNAME", "Z3"));
        ASSERT_TRUE(a.appendBlank());
        ASSERT_TRUE(a.fieldPut("LIEFNAME", "A4"));
        ASSERT_TRUE(a.appendBlank());
        ASSERT_TRUE(a.fieldPut("LIEFNAME", "A5"));
        if (!onAppended)
            a.goTo(3);
        a.discardBatch();
        EXPECT_EQ(a.eof(), onAppended);
        if (!onAppended) {
            EXPECT_EQ(a.recno(), 3u);
            EXPECT_EQ(a.fieldGet("LIEFNAME"), Value("A3        "));
        }
        EXPECT_TRUE(a.commit());
        a.unlockAll();
        EXPECT_EQ(a.lastRec(), 3u);
        EXPECT_EQ(names(a), "A1 A2 A3 ");
        EXPECT_EQ(a.checkOrders(), "");
        int other = selected();
        ASSERT_TRUE(open("SUPPLIER", OpenOptions().setAlias("CHECK")));
        EXPECT_EQ(area().lastRec(), 3u);
        area().goTo(2);
        EXPECT_FALSE(area().isDeleted());
        close();
        select(other);
    }
}

// Another area saves a change of the record this area read before: the record lock reads the record
// again, so that a deletion changes the deletion flag alone and never brings the old values back.
TEST_F(WorkAreaTest, ALockTakesTheRecordAsAnotherAreaSavedItAndADeleteKeepsThatChange) {
    WorkArea& a = openSuppliers(1);
    ASSERT_TRUE(open("SUPPLIER"));
    WorkArea& b = area();
    a.goTop();
    b.goTop();
    ASSERT_TRUE(b.lockRecord());
    ASSERT_TRUE(b.fieldPut("PLZ", "99999"));
    ASSERT_TRUE(b.commit());
    b.unlockAll();
    EXPECT_EQ(a.fieldGet("PLZ"), Value("10001"));
    ASSERT_TRUE(a.lockRecord());
    EXPECT_EQ(a.fieldGet("PLZ"), Value("99999"));
    ASSERT_TRUE(a.deleteMark());
    ASSERT_TRUE(a.commit());
    a.unlockAll();
    b.skip(0);
    EXPECT_TRUE(b.isDeleted());
    EXPECT_EQ(b.fieldGet("PLZ"), Value("99999"));
}

TEST_F(WorkAreaTest, SkipZeroShowsAnotherAreasCommittedChange) {
    WorkArea& a = openSuppliers(2);
    ASSERT_TRUE(open("SUPPLIER"));
    WorkArea& b = area();
    EXPECT_EQ(b.alias(), "SUPPLIER_2");
    a.goTo(2);
    b.goTo(2);
    ASSERT_TRUE(b.lockRecord());
    ASSERT_TRUE(b.fieldPut("PLZ", "99999"));
    EXPECT_EQ(a.fieldGet("PLZ"), Value("10002"));
    b.unlockRecord(2);  // the bytes reach the file before the lock goes
    EXPECT_EQ(a.fieldGet("PLZ"), Value("10002"));
    a.skip(0);
    EXPECT_EQ(a.fieldGet("PLZ"), Value("99999"));
    EXPECT_EQ(a.recno(), 2u);
}

TEST_F(WorkAreaTest, AnotherAreasAppendIsSeen) {
    WorkArea& a = openSuppliers(1);
    ASSERT_TRUE(open("SUPPLIER"));
    WorkArea& b = area();
    ASSERT_TRUE(b.appendBlank());
    b.unlockAll();
    EXPECT_EQ(a.lastRec(), 2u);
    a.goBottom();
    EXPECT_EQ(a.recno(), 2u);
}

struct Recorder : NotificationClient {
    std::vector<int> codes;
    void notify(int event, int code) override {
        EXPECT_EQ(event, kNotifyEvent);
        codes.push_back(code);
    }
};

TEST_F(WorkAreaTest, NotificationsReachClientsOnEveryMove) {
    WorkArea& a = openSuppliers(3);
    auto client = std::make_shared<Recorder>();
    a.registerClient(client);
    a.registerClient(client);  // once only
    a.goTop();
    a.skip(1);
    a.skip(0);
    a.goBottom();
    a.goTo(1);
    a.skip(-1);  // bof, still a move
    ASSERT_TRUE(a.appendBlank());
    ASSERT_TRUE(a.deleteMark());
    a.skip(-1);  // the move after a delete
    a.skip(0);
    EXPECT_EQ(client->codes, (std::vector<int>{10, 9, 9, 10, 10, 9, 11, 11, 9}));

    client->codes.clear();
    a.suspendNotifications();
    a.suspendNotifications();
    a.skip(0);
    a.resumeNotifications();
    a.skip(0);
    EXPECT_TRUE(client->codes.empty());
    a.resumeNotifications();
    a.resumeNotifications();  // nothing suspended: no effect
    a.skip(0);
    EXPECT_EQ(client->codes, std::vector<int>{9});

    client->codes.clear();
    a.deregisterClient(client);
    a.deregisterClient(client);
    a.skip(0);
    EXPECT_TRUE(client->codes.empty());

    // A client that dies is dropped; closing drops the rest.
    a.registerClient(client);
    {
        auto dying = std::make_shared<Recorder>();
        a.registerClient(dying);
    }
    a.skip(0);
    EXPECT_EQ(client->codes, std::vector<int>{9});
    a.close();
    ASSERT_TRUE(open("SUPPLIER", OpenOptions().setNewArea(false)));
    area().skip(0);
    EXPECT_EQ(client->codes, std::vector<int>{9});
}

// Long loops on the GUI thread rely on the engine's yield points to let the display keep up: one at
// every move, notifications suspended or not, and some while an index is built.
TEST_F(WorkAreaTest, MovesAndIndexBuildsReachTheYieldPoint) {
    WorkArea& a = openSuppliers(3);
    int yields = 0;
    setYieldHandler([&] { ++yields; });
    struct Uninstall {
        ~Uninstall() { setYieldHandler({}); }
    } uninstall;
    a.suspendNotifications();
    int moves = 0;
    for (a.goTop(); !a.eof(); a.skip())
        moves += 1;
    a.skip(0);
    a.goTo(2);
    a.seek(Value("A"));            // no order: finds nothing, still a move
    EXPECT_EQ(yields, moves + 4);  // goTop, the skips (the last one reaches the end), skip(0), goTo, seek

    // An index build over many records yields while it reads them.
    a.close();
    ASSERT_TRUE(open("SUPPLIER", OpenOptions().setShared(false)));
    WorkArea& big = area();
    for (int i = 0; i < 10000; ++i)
        ASSERT_TRUE(big.appendBlank());
    yields = 0;
    ASSERT_TRUE(big.createIndex("BYNAME", "BYNAME", "LIEFNAME"));
    EXPECT_GE(yields, 2 + 1);  // while reading the records, then the move to the top
}

TEST_F(WorkAreaTest, ClientMayUseTheEngineWhileNotified) {
    WorkArea& a = openSuppliers(2);
    struct Reader : NotificationClient {
        WorkArea* area;
        std::vector<std::string> seen;
        void notify(int, int code) override {
            if (code != kNotifySkip)
                area->skip(0);  // a record form reads again; causes one nested notification
            seen.push_back(area->fieldGet("PLZ").text());
        }
    };
    auto reader = std::make_shared<Reader>();
    reader->area = &a;
    a.registerClient(reader);
    a.goTo(2);
    EXPECT_EQ(reader->seen, (std::vector<std::string>{"10002", "10002"}));
}

TEST_F(WorkAreaTest, RecordLocksConflictBetweenAreasOfOneProcess) {
    WorkArea& a = openSuppliers(3);
    ASSERT_TRUE(open("SUPPLIER"));
    WorkArea& b = area();
    EXPECT_TRUE(a.lockRecord(1));
    EXPECT_TRUE(a.lockRecord(3));
    EXPECT_TRUE(a.lockRecord(1));  // held already
    EXPECT_EQ(a.lockedRecords(), (std::vector<uint32_t>{1, 3}));
    EXPECT_FALSE(b.lockRecord(1));
    EXPECT_TRUE(b.lockRecord(2));
    EXPECT_FALSE(b.lockFile());  // a holds records
    EXPECT_FALSE(a.lockRecord(99));

    a.unlockRecord(1);
    EXPECT_EQ(a.lockedRecords(), std::vector<uint32_t>{3});
    EXPECT_TRUE(b.lockRecord(1));
    b.unlockAll();
    EXPECT_TRUE(b.lockedRecords().empty());
    a.unlockAll();

    EXPECT_TRUE(a.lockFile());
    EXPECT_FALSE(b.lockRecord(2));
    EXPECT_TRUE(a.lockRecord(2));
    a.unlockAll();
    EXPECT_FALSE(a.fileLocked());
    EXPECT_TRUE(b.lockRecord(2));
    // Closing an area drops only its own locks.
    b.close();
    EXPECT_TRUE(a.lockRecord(2));
}

// A change of a key ended by the record's unlock, no commit, is a unit that lets go of the record's
// lock in one call with the header lock's when it is the area's only record lock: the record is then
// free for another area at once, and the area's other record locks stay held.
TEST_F(WorkAreaTest, ARecordReleasedWithTheHeaderLockAfterAKeyChangeIsFreeAtOnce) {
    struct Case {
        const char* what;
        uint32_t record;
        std::vector<uint32_t> alsoHeld;
    };
    const Case cases[] = {
        {"the first record, the area's only lock", 1, {}},
        {"a later record, the area's only lock", 3, {}},
        {"a record beside another lock of the area", 3, {2}},
    };
    auto limit = setLockWaitLimit(std::chrono::milliseconds(50));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WorkArea& a = openSuppliers(4);
        ASSERT_TRUE(a.createIndex("BYNAME", "BYNAME", "LIEFNAME"));
        ASSERT_TRUE(open("SUPPLIER", OpenOptions().setAlias("OTHER")));
        WorkArea& b = area();
        ASSERT_TRUE(b.addIndex("BYNAME"));
        for (uint32_t r : c.alsoHeld)
            ASSERT_TRUE(a.lockRecord(r));
        ASSERT_TRUE(a.goTo(c.record));
        ASSERT_TRUE(a.lockRecord());
        ASSERT_TRUE(a.fieldPut("LIEFNAME", std::string("B") + std::to_string(c.record)));
        a.unlockRecord(c.record);
        EXPECT_EQ(a.lockedRecords(), c.alsoHeld);

        EXPECT_TRUE(b.lockRecord(c.record)) << "the record stayed locked";
        for (uint32_t r : c.alsoHeld)
            EXPECT_FALSE(b.lockRecord(r)) << "record " << r << " was released with it";
        // The header lock is free as well: the other area's own change of a key goes through.
        ASSERT_TRUE(b.seek(std::string("B") + std::to_string(c.record)));
        EXPECT_EQ(b.recno(), c.record);
        ASSERT_TRUE(b.fieldPut("LIEFNAME", std::string("C") + std::to_string(c.record)));
        b.unlockRecord(c.record);
        EXPECT_TRUE(a.lockRecord(c.record));
        EXPECT_TRUE(a.seek(std::string("C") + std::to_string(c.record)));
        closeAll();
        select(1);
    }
    setLockWaitLimit(limit);
}

TEST_F(WorkAreaTest, WritesNeedTheLockOnASharedTable) {
    WorkArea& a = openSuppliers(2);
    ErrorLog log;
    setErrorHandler(log.handler());
    a.goTo(1);
    EXPECT_FALSE(a.fieldPut("PLZ", "55555"));
    EXPECT_FALSE(a.deleteMark());
    ASSERT_EQ(log.errors.size(), 2u);
    EXPECT_EQ(log.errors[0].genCode, gen::kUnlocked);
    a.skip(0);
    EXPECT_EQ(a.fieldGet("PLZ"), Value("10001"));
    EXPECT_FALSE(a.isDeleted());

    // The appended record is locked; a file lock covers every record.
    ASSERT_TRUE(a.appendBlank());
    EXPECT_TRUE(a.fieldPut("PLZ", "1"));
    ASSERT_TRUE(a.lockFile());
    a.goTo(1);
    EXPECT_TRUE(a.fieldPut("PLZ", "2"));
    a.unlockAll();
    EXPECT_EQ(log.errors.size(), 2u);

    close();
    ASSERT_TRUE(open("SUPPLIER", OpenOptions().setReadOnly(true)));
    area().goTo(1);
    ASSERT_TRUE(area().lockRecord());
    EXPECT_FALSE(area().fieldPut("PLZ", "3"));
    EXPECT_FALSE(area().appendBlank());
    EXPECT_TRUE(area().appendFailed());
    EXPECT_EQ(log.errors.back().genCode, gen::kReadOnly);
}

TEST_F(WorkAreaTest, AppendBlankKeepsOrReleasesOtherLocks) {
    WorkArea& a = openSuppliers(2);
    ASSERT_TRUE(a.lockRecord(1));
    ASSERT_TRUE(a.appendBlank(false));
    EXPECT_EQ(a.lockedRecords(), (std::vector<uint32_t>{1, 3}));
    ASSERT_TRUE(a.appendBlank(true));
    EXPECT_EQ(a.lockedRecords(), std::vector<uint32_t>{4});
    EXPECT_FALSE(a.appendFailed());
    EXPECT_EQ(a.fieldGet("PREIS").number(), 0);
    EXPECT_EQ(a.recno(), 4u);
    EXPECT_EQ(a.lastRec(), 4u);
}

TEST_F(WorkAreaTest, AnExclusiveTableKeepsThousandsOfLocksAndChangesUntilTheCommit) {
    WorkArea& a = openSuppliers(0);
    a.close();
    ASSERT_TRUE(open("SUPPLIER", OpenOptions().setShared(false)));
    WorkArea& x = area();
    constexpr uint32_t kRecords = 5000;
    for (uint32_t i = 0; i < kRecords; ++i)
        ASSERT_TRUE(x.appendBlank());
    ASSERT_TRUE(x.commit());
    x.unlockAll();
    // Every third record, in a scattered order, locked and changed; the changes wait for the commit.
    std::vector<uint32_t> changed;
    for (uint32_t i = 0; i < kRecords / 3; ++i)
        changed.push_back((i * 1237 % (kRecords / 3)) * 3 + 1);
    for (uint32_t r : changed) {
        ASSERT_TRUE(x.goTo(r));
        ASSERT_TRUE(x.lockRecord());
        ASSERT_TRUE(x.fieldPut("PLZ", std::to_string(r)));
    }
    std::vector<uint32_t> ascending = changed;
    std::sort(ascending.begin(), ascending.end());
    EXPECT_EQ(x.lockedRecords(), ascending);
    EXPECT_TRUE(x.isLocked(changed.back()));
    EXPECT_FALSE(x.isLocked(2));
    auto plz = [&](uint32_t r) {
        x.goTo(r);
        std::string s = x.fieldGet("PLZ").text();
        return s.erase(s.find_last_not_of(' ') + 1);
    };
    // Before the commit, after it, and again changed within the next unit.
    for (int round = 0; round < 2; ++round) {
        for (uint32_t r : {1u, 2u, 3u, 4u, kRecords - 2, kRecords - 1, kRecords})
            EXPECT_EQ(plz(r),
                      std::binary_search(ascending.begin(), ascending.end(), r) ? std::to_string(r) : "")
                << "record " << r << " round " << round;
        ASSERT_TRUE(x.commit());
    }
    x.goTo(4);
    ASSERT_TRUE(x.fieldPut("PLZ", "X"));
    EXPECT_EQ(plz(1), "1");
    EXPECT_EQ(plz(4), "X");
    x.unlockRecord(4);
    EXPECT_FALSE(x.isLocked(4));
    EXPECT_EQ(x.lockedRecords().size(), changed.size() - 1);
    x.close();
    ASSERT_TRUE(open("SUPPLIER"));
    EXPECT_EQ(plz(4), "X");
    EXPECT_EQ(plz(ascending.back()), std::to_string(ascending.back()));
    EXPECT_EQ(plz(ascending.back() + 1), "");
}

TEST_F(WorkAreaTest, ExclusiveOpenConflictsWithEveryOtherOpen) {
    openSuppliers(1);
    ErrorLog log;
    setErrorHandler(log.handler());
    EXPECT_FALSE(open("SUPPLIER", OpenOptions().setShared(false)));
    ASSERT_EQ(log.errors.size(), 1u);
    EXPECT_EQ(log.errors[0].genCode, Error::kSharingViolation);
    EXPECT_FALSE(used());
    EXPECT_EQ(alias(), "");
    closeAll();

    ASSERT_TRUE(open("SUPPLIER", OpenOptions().setShared(false)));
    int exclusiveArea = selected();
    EXPECT_FALSE(open("SUPPLIER"));
    EXPECT_EQ(log.errors.back().genCode, Error::kSharingViolation);
    // The exclusive holder writes without record locks.
    area(exclusiveArea).goTo(1);
    EXPECT_TRUE(area(exclusiveArea).fieldPut("PLZ", "77777"));
    EXPECT_TRUE(area(exclusiveArea).commit());
    close(exclusiveArea);
    EXPECT_TRUE(open("SUPPLIER"));
}

TEST_F(WorkAreaTest, AliasesAreUniqueAndSelectable) {
    openSuppliers(1);
    ASSERT_TRUE(open(dir_ + "/supplier.DBF"));
    EXPECT_EQ(alias(), "SUPPLIER_2");
    ASSERT_TRUE(open("SUPPLIER", OpenOptions().setAlias("lief")));
    EXPECT_EQ(alias(), "LIEF");
    EXPECT_EQ(selected(), 3);
    ErrorLog log;
    setErrorHandler(log.handler());
    EXPECT_FALSE(open("SUPPLIER", OpenOptions().setAlias("Lief")));
    EXPECT_EQ(log.errors.back().genCode, gen::kNoAlias);
    EXPECT_EQ(selected(), 4);  // the free area stays selected, empty
    EXPECT_FALSE(used());

    EXPECT_TRUE(selectAlias("supplier"));
    EXPECT_EQ(selected(), 1);
    EXPECT_FALSE(selectAlias("NONE"));
    EXPECT_EQ(selected(), 1);
    EXPECT_EQ(areaOf("lief"), 3);

    close(1);
    EXPECT_EQ(selectFree(), 1);
    ASSERT_TRUE(open("SUPPLIER", OpenOptions().setNewArea(false)));
    EXPECT_EQ(alias(), "SUPPLIER");
}

TEST_F(WorkAreaTest, NamesResolveInTheDefaultPathInAnyCase) {
    ASSERT_TRUE(createTable("Lief", supplierFields()));
    EXPECT_TRUE(std::filesystem::exists(path("Lief.dbf")));
    EXPECT_TRUE(open("LIEF.DBF"));
    EXPECT_EQ(area().fileName(), path("Lief.dbf"));
    EXPECT_TRUE(open(dir_ + "\\lief"));
    EXPECT_EQ(area().fileName(), path("Lief.dbf"));
    ErrorLog log;
    setErrorHandler(log.handler());
    EXPECT_FALSE(open("MISSING"));
    ASSERT_EQ(log.errors.size(), 1u);
    EXPECT_EQ(log.errors[0].fileName, path("MISSING.dbf"));
    EXPECT_EQ(log.errors[0].osCode, ENOENT);
}

TEST_F(WorkAreaTest, ErrorHandlerDecidesRetryDefaultOrBreak) {
    // No handler: the caller gets the error.
    EXPECT_THROW(open("NOTHERE"), Error);

    // true: the engine tries again; here the handler makes the file meanwhile.
    int calls = 0;
    setErrorHandler([&](const Error&) {
        ++calls;
        DbfTable::create(path("NOTHERE.dbf"), supplierFields());
        return true;
    });
    EXPECT_TRUE(open("NOTHERE"));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(alias(), "NOTHERE");

    // A break leaves the engine call for the recovery point; the area holds no table.
    setErrorHandler([](const Error&) -> bool { throw Break{1}; });
    try {
        open("ALSONOTHERE");
        FAIL() << "no break";
    } catch (const Break& b) {
        EXPECT_EQ(b.value, Value(1));
    }
    EXPECT_FALSE(used());

    // The previous handler comes back from setErrorHandler.
    ErrorLog log;
    ErrorHandler previous = setErrorHandler(log.handler());
    EXPECT_TRUE(bool(previous));
}

TEST_F(WorkAreaTest, FieldBlockAndEvaluationInAnotherArea) {
    WorkArea& a = openSuppliers(2);
    int supplierArea = selected();
    Block plz = fieldBlock("PLZ");
    a.goTo(2);
    selectFree();
    EXPECT_EQ(plz(), Value("10002"));
    ASSERT_TRUE(a.lockRecord());
    EXPECT_EQ(plz("12345"), Value("12345"));
    EXPECT_EQ(a.fieldGet("PLZ"), Value("12345"));
    EXPECT_TRUE(fieldBlock("NOSUCH", supplierArea)().isNil());

    int here = selected();
    Value got = evalInArea("supplier", Block([](const Args&) -> Value { return Value(selected()); }));
    EXPECT_EQ(got, Value(supplierArea));
    EXPECT_EQ(selected(), here);
    EXPECT_THROW(evalInArea("supplier", Block([](const Args&) -> Value { throw Break{}; })), Break);
    EXPECT_EQ(selected(), here);
    EXPECT_THROW(evalInArea("nosuch", Block([](const Args&) -> Value { return {}; })), Error);
}

TEST_F(WorkAreaTest, SkipperMovesAtMostAndStopsAtTheEnds) {
    WorkArea& a = openSuppliers(4);
    a.goTo(2);
    EXPECT_EQ(a.skipper(1), 1);
    EXPECT_EQ(a.recno(), 3u);
    EXPECT_EQ(a.skipper(5), 1);  // stops on the last
    EXPECT_EQ(a.recno(), 4u);
    EXPECT_FALSE(a.eof());
    EXPECT_EQ(a.skipper(-10), -3);
    EXPECT_EQ(a.recno(), 1u);
    EXPECT_EQ(a.skipper(0), 0);
    a.close();
    ASSERT_TRUE(createTable("EMPTY", supplierFields()));
    ASSERT_TRUE(open("EMPTY"));
    EXPECT_EQ(area().skipper(3), 0);
}

TEST_F(WorkAreaTest, EnginesLoadAndBuildWithInjectableFailures) {
    EXPECT_EQ(defaultEngine(), "DBFNTX");
    EXPECT_EQ(indexExtension(), ".ntx");
    EXPECT_TRUE(loadEngine("DBFDBE"));
    EXPECT_TRUE(loadEngine("NTXDBE"));
    EXPECT_TRUE(buildEngine("DBFNTX", "DBFDBE", "NTXDBE"));
    EXPECT_FALSE(loadEngine("FOXDBE"));

    setFailingEngines({"NTXDBE"});
    EXPECT_TRUE(loadEngine("DBFDBE"));
    EXPECT_FALSE(loadEngine("NTXDBE"));
    EXPECT_FALSE(buildEngine("DBFNTX", "DBFDBE", "NTXDBE"));
    setFailingEngines({});
    EXPECT_TRUE(buildEngine("DBFNTX", "DBFDBE", "NTXDBE"));
}

TEST_F(WorkAreaTest, CloseAllCommitsEveryArea) {
    WorkArea& a = openSuppliers(1);
    a.goTo(1);
    ASSERT_TRUE(a.lockRecord());
    ASSERT_TRUE(a.fieldPut("PLZ", "31337"));  // still in the buffer
    closeAll();
    EXPECT_FALSE(used(1));
    ASSERT_TRUE(open("SUPPLIER"));
    area().goTo(1);
    EXPECT_EQ(area().fieldGet("PLZ"), Value("31337"));
}

}  // namespace
}  // namespace host::db::test

namespace host::db::test {
namespace {

// A data directory with umlauts: the program names it in code page 850, the disk in UTF-8.
TEST_F(WorkAreaTest, ATableInADirectoryWithUmlautsIsMadeAndFoundUnderItsNameOnDisk) {
    const std::string onDisk = dir_ + "/Daten f\xc3\xbcr M\xc3\xbcller";
    ASSERT_TRUE(std::filesystem::create_directory(onDisk));
    settings::setDefaultPath(dir_ + "/Daten f\x81r M\x81ller/");
    ASSERT_TRUE(createTable("LIEF", supplierFields()));
    EXPECT_TRUE(std::filesystem::exists(onDisk + "/LIEF.dbf"));
    ASSERT_TRUE(open("LIEF"));
    ASSERT_TRUE(area().appendBlank());
    area().fieldPut("LIEFNAME", Value("M\x9aLLER"));
    ASSERT_TRUE(area().createIndex("LIEF1", "LIEF1", "LIEFNAME"));
    ASSERT_TRUE(area().commit());
    close();
    ASSERT_TRUE(open("lief"));
    ASSERT_TRUE(area().addIndex("lief1"));
    EXPECT_TRUE(area().seek(Value("M\x9aLLER")));
    EXPECT_TRUE(std::filesystem::exists(onDisk + "/LIEF1.ntx"));
}

}  // namespace
}  // namespace host::db::test
