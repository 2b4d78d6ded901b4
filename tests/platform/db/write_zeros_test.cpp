// Zeros written over part of a file (the records a log's closing header voids): the file then holds
// exactly as many zeros there, and what lay before and after as it was, whatever the count against
// the zeros' block and the largest single write.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/db/db_file.h"
#include "tests/platform/db/db_test_support.h"

namespace host::db::test {
namespace {

class WriteZerosTest : public DbTest {};

TEST_F(WriteZerosTest, TheFileHoldsTheZerosWhereWrittenAndNothingElseChanges) {
    struct Case {
        const char* what;
        uint64_t offset;
        size_t zeros;
    };
    const std::vector<Case> cases = {
        {"none", 512, 0},
        {"a few", 512, 100},
        {"one block", 512, 4096},
        {"a block and a byte", 10, 4097},
        {"up to the largest write", 512, 64 << 10},
        {"a byte past the largest write", 512, (64 << 10) + 1},
        {"at the file's start", 0, 9000},
        {"of several writes", 4096, 200000},
    };
    const std::string file = path("ZEROS.BIN");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // What lay there before: no zero anywhere, past the write's end too.
        std::string before(c.offset + c.zeros + 5000, '\0');
        for (size_t i = 0; i < before.size(); ++i)
            before[i] = char('a' + i % 23);
        writeFile(file, before);
        {
            DbFile f = DbFile::open(file, OpenMode::ReadWrite);
            f.writeZerosAt(c.offset, c.zeros);
        }
        std::string expected = before;
        expected.replace(c.offset, c.zeros, std::string(c.zeros, '\0'));
        const std::string after = readFile(file);
        ASSERT_EQ(after.size(), expected.size());
        EXPECT_TRUE(after == expected);
    }
}

}  // namespace
}  // namespace host::db::test
