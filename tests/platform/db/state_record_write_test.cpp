// The record of a table's files written over the one a close left before: whatever that one held
// (more entries, fewer, the same), the file then holds the new record, read back whole, and nothing
// beside it changes. A write cut off part way leaves no record that passes for one. And the live
// part laid out anew frees every slot.

#include <gtest/gtest.h>
#include <linux/perf_event.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/db/state_file.h"
#include "tests/platform/db/db_test_support.h"

namespace host::db::test {
namespace {

// Counts the page faults this thread takes from here on that the processor raised (not those the
// kernel takes on the thread's behalf inside a call); not available where the kernel allows no
// counter.
class OwnFaults {
public:
    OwnFaults() {
        perf_event_attr attr{};
        attr.size = sizeof attr;
        attr.type = PERF_TYPE_SOFTWARE;
        attr.config = PERF_COUNT_SW_PAGE_FAULTS;
        attr.exclude_kernel = 1;
        attr.exclude_hv = 1;
        fd_ = int(::syscall(SYS_perf_event_open, &attr, 0, -1, -1, 0));
    }
    ~OwnFaults() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    bool available() const { return fd_ >= 0; }
    uint64_t count() const {
        uint64_t n = 0;
        return ::read(fd_, &n, sizeof n) == sizeof n ? n : 0;
    }

private:
    int fd_ = -1;
};

class StateRecordWriteTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        ASSERT_TRUE(makeOneSupplierTable());
        tableFile_ = DbFile::open(table_, OpenMode::ReadOnly);
    }
    void TearDown() override {
        setFaultInjector({});
        DbTest::TearDown();
    }

    // A record of the table and `indexes` indexes; `seed` sets the record's time and the table's
    // facts, and those of the index `changed` (none: -1).
    static StateRecord recordOf(size_t indexes, int64_t seed, int changed = -1) {
        StateRecord r;
        r.takenAt = 1000 + seed;
        r.table = {"LIEF.dbf", {11, 4096, 5000 + seed}};
        for (size_t i = 0; i < indexes; ++i) {
            int64_t own = int(i) == changed ? seed * 7 + 1 : 0;
            r.indexes.push_back({"IDX" + std::to_string(i) + ".ntx", {100 + i, 8192, 9000 + own}});
        }
        return r;
    }

    static std::string described(const StateRecord& r) {
        std::string s = std::to_string(r.takenAt) + " " + r.table.name + ":" + std::to_string(r.table.facts.changeTime);
        for (const StateRecord::Entry& e : r.indexes)
            s += " " + e.name + ":" + std::to_string(e.facts.inode) + "/" + std::to_string(e.facts.size) + "/" +
                 std::to_string(e.facts.changeTime);
        return s;
    }

    const std::string table_ = path("LIEF.dbf");
    const std::string state_ = StateFile::pathFor(table_);
    DbFile tableFile_;
};

TEST_F(StateRecordWriteTest, EachRecordReadsBackWholeOverWhateverTheLastOneHeld) {
    // Each step writes its record over the one of the step before; a record of more entries than
    // the file has slots keeps the first ones.
    struct Step {
        const char* what;
        StateRecord record;
        size_t kept;  // indexes read back
    };
    const std::vector<Step> steps = {
        {"twenty indexes", recordOf(20, 1), 20},
        {"the same again", recordOf(20, 1), 20},
        {"one index's facts changed, its neighbours not", recordOf(20, 1, 9), 20},
        {"fewer indexes: the entries past them zero again", recordOf(3, 1), 3},
        {"the table alone", recordOf(0, 2), 0},
        {"every slot", recordOf(state::kSlotCount - 1, 3), state::kSlotCount - 1},
        {"more than the slots", recordOf(state::kSlotCount + 5, 4), state::kSlotCount - 1},
        {"the last slot's index changed", recordOf(state::kSlotCount - 1, 5, state::kSlotCount - 2),
         state::kSlotCount - 1},
        {"two indexes, times only", recordOf(2, 6), 2},
    };
    StateFile file = StateFile::openFor(table_, tableFile_, false);
    ASSERT_TRUE(file.isOpen());
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const std::string before = readFile(state_);
        file.setSession(77);
        file.writeRecord(step.record);
        EXPECT_EQ(file.session(), 0u);
        StateRecord expected = step.record;
        expected.indexes.resize(step.kept);
        std::optional<StateRecord> read = file.record();
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(described(*read), described(expected));
        // Another open of the file finds it too.
        StateFile again = StateFile::openFor(table_, tableFile_, false);
        ASSERT_TRUE(again.isOpen());
        std::optional<StateRecord> readAgain = again.record();
        ASSERT_TRUE(readAgain.has_value());
        EXPECT_EQ(described(*readAgain), described(expected));
        // Nothing but the record changed: the session before it, the slots after it.
        const std::string after = readFile(state_);
        ASSERT_EQ(after.size(), before.size());
        const size_t recordEnd = state::kRecordAt + state::kRecordSize;
        EXPECT_EQ(after.substr(recordEnd), before.substr(recordEnd));
        EXPECT_EQ(after.substr(0, state::kSessionAt), before.substr(0, state::kSessionAt));
    }
}

// The record written over a standing one (no session voided it first), its write failing after the
// first of the pieces it takes: what lies there is parts of two records, which fails the sum.
TEST_F(StateRecordWriteTest, ARecordWhoseWriteStopsPartWayIsNone) {
    StateFile file = StateFile::openFor(table_, tableFile_, false);
    ASSERT_TRUE(file.isOpen());
    file.writeRecord(recordOf(20, 1));
    ASSERT_TRUE(file.record().has_value());
    // The table's entry and an index far from it changed, the indexes between not: two pieces.
    int writes = 0;
    setFaultInjector([&](const char* operation, const std::string& at) {
        return !(std::string(operation) == "write" && at == state_ && ++writes == 2);
    });
    EXPECT_THROW(file.writeRecord(recordOf(20, 2, 15)), Error);
    setFaultInjector({});
    EXPECT_EQ(writes, 2);
    EXPECT_FALSE(file.record().has_value());
    StateFile again = StateFile::openFor(table_, tableFile_, false);
    ASSERT_TRUE(again.isOpen());
    EXPECT_FALSE(again.record().has_value());
}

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

// The pages a session's layout stores into, made writable before it begins: whatever slots the last
// session left claimed, in whichever page, and however many the station claims, the stores that
// lay the session out take no fault of their own, and the preparation itself changes no byte of
// the file. A flush before each case leaves every page of the mapping to fault at its next store,
// as in a process that mapped the file just now.
TEST_F(StateRecordWriteTest, APreparedLayoutStoresWithoutAFaultAndChangesNoByte) {
    struct Case {
        const char* what;
        std::vector<int> leftClaimed;  // by the last session
        size_t claims;                 // by the station that begins this one
    };
    const Case cases[] = {
        {"twenty indexes, claimed again", {}, 20},
        {"twenty left claimed, as many claimed again",
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20},
         20},
        {"one left claimed far past the rest", {3, 45}, 3},
        {"the last slot left claimed, none claimed", {state::kSlotCount - 1}, 0},
        {"every slot claimed", {}, state::kSlotCount - 1},
    };
    OwnFaults faults;
    if (!faults.available())
        GTEST_SKIP() << "no page fault counter";
    StateFile file = StateFile::openFor(table_, tableFile_, false);
    ASSERT_TRUE(file.isOpen());
    std::vector<std::string> names;
    for (int i = 1; i < state::kSlotCount; ++i)
        names.push_back("IDX" + std::to_string(i) + ".ntx");
    const std::string tableName = "LIEF.dbf";
    uint64_t session = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        file.clearSlots(tableName);
        // Claimed from the first slot on, then freed again where the case leaves a gap.
        const int last =
            c.leftClaimed.empty() ? 0 : *std::max_element(c.leftClaimed.begin(), c.leftClaimed.end());
        for (int i = 1; i <= last; ++i)
            ASSERT_EQ(file.findOrClaim(names[size_t(i) - 1]), &file.slot(i));
        for (int i = 1; i < state::kSlotCount; ++i)
            if (std::find(c.leftClaimed.begin(), c.leftClaimed.end(), i) == c.leftClaimed.end())
                file.slot(i).flagsRef().store(0);
        file.syncSession();
        const std::string before = readFile(state_);

        file.prepareLayout(c.claims);
        const std::string prepared = readFile(state_);
        const auto differ = std::mismatch(prepared.begin(), prepared.end(), before.begin(), before.end());
        EXPECT_TRUE(prepared == before)
            << "the preparation changed the file: " << before.size() << " bytes, then " << prepared.size()
            << ", the first other at " << (differ.first - prepared.begin());
        const uint64_t atStart = faults.count();
        const uint64_t seen = file.session();
        ASSERT_TRUE(file.claimSession(seen, state::kPreparing));
        file.clearSlots(tableName);
        for (size_t i = 0; i < c.claims; ++i)
            if (!file.findOrClaim(names[i]))
                ADD_FAILURE() << "no slot for " << names[i];
        file.setSession(++session);
        const uint64_t taken = faults.count() - atStart;
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
        // A sanitizer's runtime touches its own shadow of the mapping at each access, faulting in
        // pages of its own that the count cannot tell from the file's.
        (void)taken;
#else
        EXPECT_EQ(taken, 0u) << "faults laying the session out";
#endif
        EXPECT_EQ(file.session(), session);
        for (int i = 1; i < state::kSlotCount; ++i)
            EXPECT_EQ(file.slot(i).flagsRef().load() != 0, size_t(i) <= c.claims) << "slot " << i;
    }
}

// Another program cut the file short before the session begins: the preparation fails without a
// signal, the stores after it meet the mapping's watch, and the file tells it is lost.
TEST_F(StateRecordWriteTest, ALayoutPreparedOverAFileCutShortEndsNothing) {
    StateFile file = StateFile::openFor(table_, tableFile_, false);
    ASSERT_TRUE(file.isOpen());
    cutByAnotherProgram(state_, 0);
    file.prepareLayout(20);
    file.claimSession(file.session(), state::kPreparing);
    file.clearSlots("LIEF.dbf");
    EXPECT_TRUE(file.lost());
    EXPECT_EQ(readFile(state_), "");
}

}  // namespace
}  // namespace host::db::test
