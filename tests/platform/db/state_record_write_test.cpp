// The record of a table's files: the live part laid out anew frees every slot.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/db/state_file.h"
#include "tests/platform/db/db_test_support.h"

namespace host::db::test {
namespace {

class StateRecordWriteTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        ASSERT_TRUE(makeOneSupplierTable());
        tableFile_ = DbFile::open(table_, OpenMode::ReadOnly);
    }
    const std::string table_ = path("LIEF.dbf");
    const std::string state_ = StateFile::pathFor(table_);
    DbFile tableFile_;
};

// The live part laid out again by the first station of a session: whatever slots the last session
// claimed, in any page of the file, are free, and the table's slot names the table alone.
TEST_F(StateRecordWriteTest, LayingOutTheLivePartFreesEverySlotTheLastSessionClaimed) {
    StateFile file = StateFile::openFor(table_, tableFile_, false);
    ASSERT_TRUE(file.isOpen());
    file.clearSlots("LIEF.dbf");
    std::vector<std::string> claimed;
    for (int i = 1; i < state::kSlotCount; ++i) {
        claimed.push_back("IDX" + std::to_string(i) + ".ntx");
        StateSlot* slot = file.findOrClaim(claimed.back());
        ASSERT_NE(slot, nullptr);
        slot->flagsRef().fetch_or(state::kFits | state::kUsed);
        slot->lastWrittenRef().store(i);
    }
    // Some freed already, as a slot is where its index was taken out.
    for (int i : {2, 17, 40})
        file.slot(i).flagsRef().store(0);
    file.clearSlots("LIEF.dbf");
    for (const std::string& name : claimed)
        EXPECT_EQ(file.find(name), nullptr) << name;
    for (int i = 1; i < state::kSlotCount; ++i)
        EXPECT_EQ(file.slot(i).flagsRef().load(), 0u) << "slot " << i;
    EXPECT_EQ(file.find("LIEF.dbf"), &file.slot(0));
    EXPECT_EQ(file.slot(0).flagsRef().load(), state::kNamed);
    // Claimed again, from the first free slot on.
    EXPECT_EQ(file.findOrClaim("NEW.ntx"), &file.slot(1));
}

}  // namespace
}  // namespace host::db::test
