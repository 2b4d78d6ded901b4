// An index whose keys a unit leaves as they are gets only the unit's binding to the table's state,
// and the checkpoint (the last close among them) flushes the table and the indexes whose keys changed,
// not each index a unit bound. A crash of the machine after the close may then take back a binding:
// the index is behind its table in tag alone, its keys as its last flush left them. The next station
// that may write compares it with the table and takes it up; one whose keys missed a change (a
// station wrote the table without it) is refused as before.

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/db/stale_indexes.h"
#include "tests/platform/db/db_test_support.h"
#include "tests/platform/db/index_station.h"
#include "tests/platform/db/named_suppliers.h"

namespace host::db::test {
namespace {

namespace fs = std::filesystem;

constexpr int kRecords = kNamedSuppliers;

class BoundIndexPowerCutTest : public NamedSuppliersTest {
protected:
    // Record 5 changed in `field` and committed, the table closed: the last close.
    bool saveAndClose(const std::string& field, const Value& value, bool withPostcodes = true) {
        bool saved = openTable(withPostcodes) && area().goTo(5) && area().lockRecord() &&
                     area().fieldPut(field, value) && area().commit();
        area().unlockAll();
        return close() && saved;
    }

    // Keeps each file's image as its last flush found it (as the disk holds it after a crash of the
    // machine).
    void watchFlushes() {
        for (const char* f : {"BYNAME.ntx", "BYPLZ.ntx"})
            lastFlushed_[f] = plainRead(path(f));
        setFaultInjector([this](const char* operation, const std::string& file) {
            if (std::string(operation) == "sync") {
                lastFlushed_[fs::path(file).filename().string()] = plainRead(file);
            }
            return true;
        });
    }

    // The power goes: each index and the log as their last flush left them.
    void powerCut() {
        setFaultInjector({});
        for (const auto& [name, image] : lastFlushed_)
            writeFile(path(name), image);
    }

    // The first error of opening the table with both indexes, "" when it opened.
    std::string openError() {
        ErrorLog log;
        setErrorHandler(log.handler());
        bool opened = openTable();
        setErrorHandler({});
        if (log.errors.empty())
            return opened ? "" : "failed without an error";
        closeAll();
        return std::to_string(log.errors.front().genCode) + " " + std::to_string(log.errors.front().osCode) +
               " " + log.errors.front().description;
    }

    std::map<std::string, std::string> lastFlushed_;
};

// The power goes after the last close, the indexes as their last flush left them (their bindings
// behind the table's tag), the log as its emptying left it. The next open takes both indexes up after
// comparing them (no refusal, nothing noted to be built again), each finds every record, the change
// is there, and the next save and close leave an index of names Perl's XBase reads as the engine
// does.
TEST_F(BoundIndexPowerCutTest, AnIndexWhoseBindingACrashTookBackIsComparedAndTakenUp) {
    struct Case {
        const char* field;
        Value value;
    } cases[] = {{"PREIS", Value(Number{777, 2})}, {"LIEFNAME", Value(std::string("NEWNAME000"))}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        watchFlushes();
        ASSERT_TRUE(saveAndClose(c.field, c.value));
        powerCut();
        ASSERT_EQ(openError(), "");
        EXPECT_TRUE(StaleIndexes::read(path("SUPPLIER.dbf")).empty());
        EXPECT_EQ(area().checkOrders(), "");
        ASSERT_TRUE(area().goTo(5));
        EXPECT_TRUE(area().fieldGet(c.field) == c.value) << c.field;
        ASSERT_TRUE(area().setOrder(2));
        for (int i = 1; i <= kRecords; ++i)
            EXPECT_TRUE(area().seek(Value(postcodeOf(i)))) << postcodeOf(i);
        ASSERT_TRUE(area().goTo(6) && area().lockRecord() &&
                    area().fieldPut("LIEFNAME", std::string("SIXTH")) && area().commit());
        area().unlockAll();
        ASSERT_TRUE(close());
        ASSERT_EQ(openError(), "");
        ASSERT_TRUE(area().setOrder(1));
        EXPECT_TRUE(area().seek(Value(std::string("SIXTH"))));
        EXPECT_EQ(area().checkOrders(), "");
        ASSERT_TRUE(close());
        EXPECT_EQ(perlDisagreement(path("SUPPLIER.dbf"), path("BYNAME.ntx")), "");
        if (HasFailure())
            return;
    }
}

// A station that opens the table without the index of postcodes saves and closes: the index is
// behind the table's tag. Compared at the next open, it is taken up where the save changed no
// postcode, and refused as not holding the table's last state, noted to be built again, where it
// did.
TEST_F(BoundIndexPowerCutTest, AnIndexAStationLeftBehindIsTakenUpOnlyWhereItsKeysFit) {
    struct Case {
        const char* field;
        Value value;
        bool fits;
    } cases[] = {{"PREIS", Value(Number{777, 2}), true}, {"PLZ", Value(std::string("P999")), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        ASSERT_TRUE(saveAndClose(c.field, c.value, false));
        std::string error = openError();
        if (c.fits) {
            EXPECT_EQ(error, "");
            EXPECT_EQ(area().checkOrders(), "");
            EXPECT_TRUE(StaleIndexes::read(path("SUPPLIER.dbf")).empty());
            ASSERT_TRUE(close());
            continue;
        }
        EXPECT_TRUE(error.starts_with(std::to_string(gen::kCorruption) + " " + std::to_string(ESTALE) +
                                      " index does not hold its table's last state"))
            << error;
        EXPECT_EQ(StaleIndexes::read(path("SUPPLIER.dbf")), std::vector<std::string>{"BYPLZ.ntx"});
    }
}

}  // namespace
}  // namespace host::db::test
