// A program that adds the indexes of a table one call each, as the last close recorded them: each
// is taken as known to fit only while the table is as that close left it, also where another
// program writes the table between two of the calls.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/platform/db/db_test_support.h"
#include "tests/platform/db/perl_pack.h"
#include "tests/platform/db/state_record.h"

namespace host::db::test {
namespace {

class IndexesAddedOneByOneTest : public DbTest {
protected:
    // LIEF with BYNAME and NAMES2, both on the supplier's name, closed: the record names all three.
    void makeSuppliers() {
        ASSERT_NO_FATAL_FAILURE(makePackedSuppliers(supplierFields()));
        ASSERT_TRUE(area().createIndex("NAMES2", "NAMES2", "LIEFNAME"));
        ASSERT_TRUE(close());
        ASSERT_EQ(recordedFiles(path("LIEF.dbf")), "LIEF.dbf BYNAME.ntx NAMES2.ntx");
    }

    // The first error of adding the index to the open table: "code oscode", "" when none.
    static std::string addIndexError(const std::string& index) {
        ErrorLog log;
        setErrorHandler(log.handler());
        bool added = area().addIndex(index);
        setErrorHandler({});
        if (log.errors.empty())
            return added ? "" : "failed without an error";
        return std::to_string(log.errors.front().genCode) + " " + std::to_string(log.errors.front().osCode);
    }
};

// The station opens LIEF alone (its lease on the table held) and adds BYNAME, which the record
// vouches for. Perl's XBase then renames a supplier in place, the table's header put back: its open
// ends the station's lease. NAMES2, added next, is compared with the table and refused, never taken
// as the record names it; untouched, both are taken.
TEST_F(IndexesAddedOneByOneTest, AnotherProgramsWriteBetweenTwoAddsIsSeenByTheSecond) {
    const std::string refused = std::to_string(gen::kCorruption) + " " + std::to_string(ESTALE);
    for (bool written : {true, false}) {
        SCOPED_TRACE(written ? "written between the adds" : "untouched");
        ASSERT_NO_FATAL_FAILURE(makeSuppliers());
        ASSERT_TRUE(open("LIEF"));
        EXPECT_EQ(addIndexError("BYNAME"), "");
        if (written)
            renameFifthByPerlKeepingTheHeader(path("LIEF.dbf"));
        EXPECT_EQ(addIndexError("NAMES2"), written ? refused : "") << "NAMES2 taken unchecked";
        closeAll();
        for (const auto& e : std::filesystem::directory_iterator(dir_))
            std::filesystem::remove_all(e.path());
        if (HasFailure())
            return;
    }
}

}  // namespace
}  // namespace host::db::test
