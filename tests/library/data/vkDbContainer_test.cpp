/*
 * Exercises a list of related work areas that is locked, appended to, released and closed as one
 * unit. The fixture puts three two-record tables into areas 2 to 4 and leaves area 1 selected, so
 * the tests can name areas by number and check that the selection comes back. Entries carry a
 * name, an area or navigator, and flags for closing, locking and appending. A lock call walks the
 * entries in order and records what it took; the unlock and take-back calls work from that record,
 * so their order matters.
 */
#include "library/data/vkDbContainer.h"

#include <gtest/gtest.h>

#include "library/base/messages.h"
#include "library/data/vkNavigateDB.h"
#include "tests/library/data/data_test_support.h"

namespace {

using data_test::DataTest;
using host::Value;

// A container whose lists the tests can read.
class Related : public host::Object, public vkDbContainer {
public:
    // Counts the locks the container has recorded for itself. A lock taken directly on a work area
    // does not show up here.
    size_t locks() const { return aLock->size(); }
    size_t entries() const { return aDbContainer->size(); }
};

class Navigator : public host::Object, public vkNavigateDB {};

class DbContainerTest : public DataTest {
protected:
    // Creates each table in area 1, closes it there and reopens it in a fixed area: R1 in 2, R2 in
    // 3, R3 in 4. Area 1 ends up selected and free, and every table stands on record 1 of 2.
    void SetUp() override {
        DataTest::SetUp();
        for (const char* file : {"R1", "R2", "R3"}) {
            makeSuppliers({"Eins", "Zwei"}, file);
            host::db::close(1);
        }
        for (int i = 0; i < 3; ++i) {
            host::db::select(i + 2);
            ASSERT_TRUE(
                host::db::open("R" + std::to_string(i + 1), host::db::OpenOptions().setNewArea(false)));
        }
        host::db::select(1);
        related_ = host::make<Related>();
    }
    std::shared_ptr<Related> related_;
};

// With no entries there is nothing that could fail, so locking succeeds, and the unlock that
// follows must cope with an empty lock record.
TEST_F(DbContainerTest, EmptyListLocksNothingAndAnswersTrue) {
    EXPECT_TRUE(related_->LockDbContainer());
    EXPECT_EQ(related_->locks(), 0u);
    related_->UnlockDbContainer(true);
    EXPECT_EQ(related_->GetDbContainer().array()->size(), 0u);
}

// Four calls leave two entries, because the nameless one and the one without a usable area are
// dropped. The duplicate name is kept in the list, but a lookup stops at the first match and
// answers 2, not 3.
TEST_F(DbContainerTest, NamesAreCapitalsAndTheFirstEntryOfANameWins) {
    related_->AddDbContainer("rel", 2);
    related_->AddDbContainer("REL", 3);
    related_->AddDbContainer("", 4);        // no name
    related_->AddDbContainer("X", "area");  // no area
    EXPECT_EQ(related_->entries(), 2u);
    EXPECT_EQ(related_->GetDbContainer("rEl"), Value(2));
    EXPECT_TRUE(related_->GetDbContainer("RE").isNil());  // no prefix match
    EXPECT_TRUE(related_->GetDbContainer(7).isNil());
    Value list = related_->GetDbContainer();
    // An entry is an array: name at 0, area or object at 1, then the close, lock and append flags
    // at 2, 3 and 4. The close flag was not given here and comes out false.
    EXPECT_EQ((*(*list.array())[0].array())[0], Value("REL"));
    EXPECT_EQ((*(*list.array())[0].array())[2], Value(false));
    // A copy: changing it leaves the list as it was.
    (*(*list.array())[0].array())[1] = 9;
    EXPECT_EQ(related_->GetDbContainer("rel"), Value(2));
}

TEST_F(DbContainerTest, SetDbContainerAnswersTheEntryBeforeAndSetsTheGivenFlags) {
    EXPECT_TRUE(related_->SetDbContainer("NONE", true).isNil());
    related_->AddDbContainer("A", 2, false, true, false);
    // The nil in the middle means "keep": close and append become true, while the lock flag stays
    // true from the call that added the entry. The answer holds the values from before the change,
    // so a caller can put them back.
    Value before = related_->SetDbContainer("a", true, {}, true);
    EXPECT_EQ((*before.array())[2], Value(false));
    Value now = (*related_->GetDbContainer().array())[0];
    EXPECT_EQ((*now.array())[2], Value(true));
    EXPECT_EQ((*now.array())[3], Value(true));
    EXPECT_EQ((*now.array())[4], Value(true));
}

// The first argument limits locking to entries whose lock flag is set. What is locked is the
// record each area stands on, so area 3 is moved to record 2 first to tell it apart from the
// default record 1.
TEST_F(DbContainerTest, LocksInListOrderAndReleasesTheRecordedRecords) {
    related_->AddDbContainer("A", 2, false, true);
    related_->AddDbContainer("B", 3, false, false);
    related_->AddDbContainer("C", 4, false, true);
    host::db::area(3).goTo(2);
    ASSERT_TRUE(related_->LockDbContainer(true));  // only flagged: A and C
    EXPECT_EQ(related_->locks(), 2u);
    EXPECT_TRUE(host::db::area(2).isLocked(1));
    EXPECT_TRUE(host::db::area(3).lockedRecords().empty());
    EXPECT_EQ(host::db::selected(), 1);

    ASSERT_TRUE(related_->LockDbContainer());  // all: B's current record 2 too
    EXPECT_TRUE(host::db::area(3).isLocked(2));

    host::db::area(4).lockRecord(2);  // not recorded
    // With true only the locks recorded by the container are released, so record 2 of area 4,
    // locked directly, survives. Without an argument the areas are unlocked whatever took the
    // lock.
    related_->UnlockDbContainer(true);
    EXPECT_EQ(related_->locks(), 0u);
    EXPECT_TRUE(host::db::area(2).lockedRecords().empty());
    EXPECT_TRUE(host::db::area(4).isLocked(2));
    related_->UnlockDbContainer();  // every lock of every related area
    EXPECT_TRUE(host::db::area(4).lockedRecords().empty());
}

// A second area on R2 holds record 1, which is where B stands. A is locked first, B fails, A is
// released again and C is never reached. The lock set directly on C beforehand proves that the
// rollback only gives back what this call took.
TEST_F(DbContainerTest, AFailedLockRollsBackAndLeavesTheRestUntouched) {
    related_->AddDbContainer("A", 2);
    related_->AddDbContainer("B", 3);
    related_->AddDbContainer("C", 4);
    int other = secondArea("R2");
    ASSERT_TRUE(host::db::area(other).lockRecord(1));
    host::db::area(4).lockRecord(2);  // C: untouched, keeps what it holds
    EXPECT_FALSE(related_->LockDbContainer(false, 1));
    // Two paused seconds fit three attempts with a one-second pause between them and none after
    // the last. The user gets a single message for the whole failure, not one per attempt.
    EXPECT_EQ(pausedSeconds(), 2);  // 3 attempts on B
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, GETRESMSG(7).text());
    EXPECT_EQ(related_->locks(), 0u);
    EXPECT_TRUE(host::db::area(2).lockedRecords().empty());
    EXPECT_EQ(host::db::area(4).lockedRecords(), std::vector<uint32_t>{2});
    EXPECT_EQ(host::db::selected(), 1);
}

// A lock that fails after an append: the record appended for the write that is given up is taken
// back (marked deleted and stored so), and so is one appended for a write given up later.
TEST_F(DbContainerTest, AWriteGivenUpTakesBackTheRecordsItAppended) {
    related_->AddDbContainer("A", 2, false, false, true);
    related_->AddDbContainer("B", 3);
    int other = secondArea("R2");
    ASSERT_TRUE(host::db::area(other).lockRecord(1));
    // The last argument makes entries with the append flag add a record instead of locking the
    // current one. A has two records, so its new one is number 3; B then fails because the other
    // area holds its record 1.
    EXPECT_FALSE(related_->LockDbContainer(false, 1, {}, true));
    EXPECT_EQ(related_->locks(), 0u);
    EXPECT_TRUE(host::db::area(2).lockedRecords().empty());
    ASSERT_EQ(host::db::area(2).lastRec(), 3u);
    host::db::area(2).goTo(3);
    EXPECT_TRUE(host::db::area(2).isDeleted());
    EXPECT_EQ(host::db::selected(), 1);

    host::db::area(other).unlockRecord(1);
    ASSERT_TRUE(related_->LockDbContainer(false, 1, {}, true));
    // Taking back has to come before the unlock, since unlocking ends the container's hold on the
    // appended records. Here record 4 is marked deleted; in the reversed order below, record 5
    // stays as it is.
    related_->TakeBackAppended();
    related_->UnlockDbContainer(true);
    host::db::area(2).goTo(4);
    EXPECT_TRUE(host::db::area(2).isDeleted());
    EXPECT_TRUE(host::db::area(2).lockedRecords().empty());

    // A write that went through keeps its appended record.
    ASSERT_TRUE(related_->LockDbContainer(false, 1, {}, true));
    related_->UnlockDbContainer(true);
    related_->TakeBackAppended();
    host::db::area(2).goTo(5);
    EXPECT_FALSE(host::db::area(2).isDeleted());
}

TEST_F(DbContainerTest, AppendsForFlaggedEntriesAndAFailedAppendFailsTheWhole) {
    // In append mode an entry without the append flag is still locked on its current record: A
    // gains record 3 and holds it, B holds record 1.
    related_->AddDbContainer("A", 2, false, false, true);
    related_->AddDbContainer("B", 3, false, false, false);
    ASSERT_TRUE(related_->LockDbContainer(false, {}, {}, true));
    EXPECT_EQ(host::db::area(2).lastRec(), 3u);
    EXPECT_TRUE(host::db::area(2).isLocked(3));
    EXPECT_TRUE(host::db::area(3).isLocked(1));
    related_->UnlockDbContainer(true);

    // A read-only related table refuses the append: the result is false even though a later
    // entry appends fine, and what was locked before is released.
    host::db::test::ErrorLog log;
    host::setErrorHandler(log.handler());
    host::db::select(5);
    ASSERT_TRUE(host::db::open("R3", host::db::OpenOptions().setNewArea(false).setReadOnly(true)));
    host::db::select(1);
    auto second = host::make<Related>();
    // B comes first so that a lock is already held when the read-only entry fails, and A comes
    // last so that its record count, still 3, shows the walk stopped at the failure.
    second->AddDbContainer("B", 3);
    second->AddDbContainer("RO", 5, false, false, true);
    second->AddDbContainer("A", 2, false, false, true);
    EXPECT_FALSE(second->LockDbContainer(false, {}, {}, true));
    EXPECT_EQ(second->locks(), 0u);
    EXPECT_TRUE(host::db::area(3).lockedRecords().empty());
    EXPECT_EQ(host::db::area(2).lastRec(), 3u);  // A not reached
}

// Closing by name ignores the close flag: A is flagged false and is closed all the same. Without a
// name only flagged tables are closed, but the list is emptied completely, so C stays open and is
// no longer an entry.
TEST_F(DbContainerTest, CloseByNameOrByFlag) {
    related_->AddDbContainer("A", 2, false);
    related_->AddDbContainer("B", 3, true);
    related_->AddDbContainer("C", 4, false);
    related_->CloseDbContainer("a");
    EXPECT_FALSE(host::db::used(2));
    EXPECT_EQ(related_->entries(), 2u);
    related_->CloseDbContainer();
    EXPECT_FALSE(host::db::used(3));
    EXPECT_TRUE(host::db::used(4));
    EXPECT_EQ(related_->entries(), 0u);
    EXPECT_EQ(host::db::selected(), 1);
}

TEST_F(DbContainerTest, ObjectEntriesAnswerTheirWorkAreaAndCopiesShareThem) {
    auto nav = host::make<Navigator>();
    ASSERT_EQ(nav->ConnectDB(3), 3);
    // The entry holds the navigator itself, and the container asks it for its area when locking.
    // The lock therefore lands in area 3, on the record that area stands on.
    related_->AddDbContainer("NAV", nav, true, true, false);
    host::db::area(3).goTo(2);
    ASSERT_TRUE(related_->LockDbContainer(true));
    EXPECT_TRUE(host::db::area(3).isLocked(2));
    related_->UnlockDbContainer();
    EXPECT_TRUE(host::db::area(3).lockedRecords().empty());

    auto copy = host::make<Related>();
    // The nil keeps each entry's close flag and the false replaces its lock flag. The copy has
    // entry arrays of its own, so the source still reads true at index 3, while the navigator
    // inside is the same object in both.
    copy->CopyDbContainer(Value(related_), {}, false);
    EXPECT_EQ(copy->GetDbContainer("nav").object(), nav);
    EXPECT_EQ((*(*copy->GetDbContainer().array())[0].array())[3], Value(false));
    EXPECT_EQ((*(*related_->GetDbContainer().array())[0].array())[3], Value(true));
    // A navigator cannot be closed as an entry: it is only removed.
    copy->CloseDbContainer();
    EXPECT_TRUE(host::db::used(3));
}

}  // namespace
