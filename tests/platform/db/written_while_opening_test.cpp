// Another program's write of a table that lands while a station that may write is opening it, after
// the open compared the table with the record of the last close and before its writes are watched
// (the log the last close kept looked at again, the header read, the length checked), is found like
// any other: the index is compared before a key is looked up in it, not taken up on the record's
// word, and the session's record does not take the written table for the stations' own.

#include <gtest/gtest.h>

#include <string>

#include "platform/db/stale_indexes.h"
#include "tests/platform/db/db_test_support.h"
#include "tests/platform/db/perl_pack.h"
#include "tests/platform/db/tool_edits.h"

namespace host::db::test {
namespace {

class WrittenWhileOpeningTest : public RecordedSuppliersTest {
protected:
    // Perl's XBase renames the fifth supplier (OTTO) AAAA when the open looks at the log's name for
    // the second time: the first look comes before the open compares the table with the record, the
    // second after it. Then the index is added and AAAA sought. Answers how often the open looked.
    int openWrittenMeanwhile() {
        const std::string log = path("LIEF.dbf-log");
        const std::string table = path("LIEF.dbf");
        int looks = 0;
        setFaultInjector([&](const char* op, const std::string& p) {
            if (p == log && std::string(op) == "opened" && ++looks == 2)
                setFieldAsPerl(table, 5, "LIEFNAME", "AAAA");
            return true;
        });
        ErrorLog errors;
        setErrorHandler(errors.handler());
        bool opened = open("LIEF");
        setFaultInjector({});
        if (opened && area().addIndex("BYNAME"))
            found_ = area().seek(Value(std::string("AAAA"))) && area().recno() == 5;
        setErrorHandler({});
        error_ = errors.errors.empty() ? ""
                                       : std::to_string(errors.errors.front().genCode) + " " +
                                             std::to_string(errors.errors.front().osCode);
        return looks;
    }

    bool found_ = false;
    std::string error_;
    const std::string refused_ = std::to_string(gen::kCorruption) + " " + std::to_string(ESTALE);
};

// The index does not hold AAAA: the open refuses and notes it, rather than take it up to answer "not
// found" (its seek lands on ALPHA, which is filed rightly). The clerk saves a field outside the key
// and closes; the next start refuses the index too, where a record of that close would vouch for
// Perl's table as the stations' own for good; built again, it finds AAAA.
TEST_F(WrittenWhileOpeningTest, AWriteBetweenTheRecordsLookAndTheWatchIsFound) {
    ASSERT_NO_FATAL_FAILURE(makeSuppliers());
    ASSERT_TRUE(keptLog(path("LIEF.dbf-log"))) << "no second look at the log's name to write within";
    ASSERT_GE(openWrittenMeanwhile(), 2) << "Perl's write came after the open";
    EXPECT_EQ(fieldAsPerlReadsIt(path("LIEF.dbf"), 5, "LIEFNAME"), "AAAA");
    EXPECT_EQ(error_, refused_) << (found_ ? "" : "taken up, and its seek answered not found");
    ASSERT_TRUE(area().goTo(1) && area().lockRecord(1) && area().fieldPut("PLZ", std::string("12345")) &&
                area().commit());
    closeAll();
    EXPECT_EQ(openWithIndexError("LIEF", "BYNAME"), refused_) << "the next start";
    EXPECT_EQ(StaleIndexes::read(path("LIEF.dbf")), std::vector<std::string>{"BYNAME.ntx"});
    expectByNameBuiltAgainFinds("AAAA");
}

}  // namespace
}  // namespace host::db::test
