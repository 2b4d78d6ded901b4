// An index another program cuts short in place while a station works with it (a tool that writes
// the file anew truncates it first): the station's next move is told that another program changed
// the file, as for its table, never a read error of the disk.

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "tests/platform/db/db_test_support.h"
#include "tests/platform/db/perl_pack.h"

namespace host::db::test {
namespace {

class IndexCutShortTest : public DbTest {};

// The station seeks along BYNAME often enough that it reads the index's header through a mapping;
// then the file is cut to nothing in place, and the station seeks once more.
TEST_F(IndexCutShortTest, ASeekInAnIndexCutShortInPlaceIsToldAsAnotherProgramsChange) {
    ASSERT_NO_FATAL_FAILURE(makePackedSuppliers(supplierFields()));
    for (int i = 0; i < 200; ++i)
        ASSERT_TRUE(area().seek(Value(std::string(kPackedSuppliers[i % 10]))));
    ASSERT_EQ(::truncate(path("BYNAME.ntx").c_str(), 0), 0);

    ErrorLog log;
    setErrorHandler(log.handler());
    area().seek(Value(std::string("OTTO")));
    setErrorHandler({});
    ASSERT_FALSE(log.errors.empty()) << "the seek went on in a file cut short";
    EXPECT_EQ(log.errors.front().genCode, gen::kRead);
    EXPECT_EQ(log.errors.front().osCode, ESTALE) << log.errors.front().description;
}

}  // namespace
}  // namespace host::db::test
