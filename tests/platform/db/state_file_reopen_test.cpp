// The record of a table's files opened again in one process (a record window closed and opened
// again): the close leaves its mapping for the next open, which takes it only for the very file it
// opens. A file another program put at the name in between is the one read.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/db/state_file.h"
#include "tests/platform/db/db_test_support.h"

namespace host::db::test {
namespace {

namespace fs = std::filesystem;

class StateFileReopenTest : public DbTest {
protected:
    // LIEF with its index and a record, closed: the last close made the record of its files.
    void SetUp() override {
        DbTest::SetUp();
        ASSERT_TRUE(makeOneSupplierTable());
        ASSERT_TRUE(fs::exists(state_));
    }

    // The session the record holds, as an open of this process finds it; 1 where none opens.
    uint64_t sessionOnOpen(uint64_t leave = 0) {
        StateFile file = StateFile::openFor(table_, tableFile_, false);
        if (!file.isOpen())
            return 1;
        uint64_t found = file.session();
        if (leave != 0)
            file.setSession(leave);
        return found;
    }

    const std::string table_ = path("LIEF.dbf");
    const std::string state_ = StateFile::pathFor(table_);
    DbFile tableFile_;
};

TEST_F(StateFileReopenTest, AFileAnotherProgramPutAtTheNameBetweenTwoOpensIsTheOneRead) {
    tableFile_ = DbFile::open(table_, OpenMode::ReadOnly);
    // A backup of the record as the last close left it (no session).
    const std::string backup = state_ + ".bak";
    fs::copy_file(state_, backup);
    ASSERT_EQ(sessionOnOpen(77), 0u);
    // The same file again: what the last open of this process stored.
    EXPECT_EQ(sessionOnOpen(78), 77u);
    // The backup renamed over the name: another file, read as it is.
    ASSERT_EQ(std::rename(backup.c_str(), state_.c_str()), 0);
    EXPECT_EQ(sessionOnOpen(), 0u);
}

}  // namespace
}  // namespace host::db::test
