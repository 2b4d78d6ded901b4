#include "platform/db/staged_records.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/db/record_set.h"

namespace host::db {
namespace {

constexpr uint32_t kLength = 5;

std::string recordFor(uint32_t recno, int version) {
    std::string r = std::to_string(recno % 1000) + "-" + std::to_string(version % 10);
    r.resize(kLength, ' ');
    return r;
}

// Against a plain map: several units, each staging scattered records (some twice), read back, in
// ascending order, then cleared; the table's growth and the clear of only the places used must
// leave every later unit's records findable, and none of an earlier unit's.
TEST(StagedRecords, MatchesAMapOverUnitsOfManyScatteredRecords) {
    StagedRecords staged;
    staged.setRecordLength(kLength);
    std::mt19937 random(7);
    for (uint32_t unitSize : {1u, 40u, 5000u, 3u, 20000u, 1u}) {
        std::map<uint32_t, std::string> expected;
        for (uint32_t i = 0; i < unitSize; ++i) {
            uint32_t recno = 1 + random() % 30000;
            std::string bytes = recordFor(recno, int(i));
            staged.put(recno, bytes);
            expected[recno] = bytes;
        }
        ASSERT_EQ(staged.size(), expected.size());
        for (uint32_t recno = 1; recno <= 30001; ++recno) {
            auto it = expected.find(recno);
            const char* found = staged.find(recno);
            ASSERT_EQ(found != nullptr, it != expected.end()) << "record " << recno;
            if (found) {
                ASSERT_EQ(std::string(found, kLength), it->second) << "record " << recno;
            }
        }
        std::vector<std::pair<uint32_t, std::string>> ascending;
        staged.forEachAscending([&](uint32_t r, std::string_view b) { ascending.emplace_back(r, b); });
        EXPECT_EQ(ascending,
                  (std::vector<std::pair<uint32_t, std::string>>(expected.begin(), expected.end())));
        staged.clear();
        EXPECT_TRUE(staged.empty());
        for (const auto& [recno, bytes] : expected)
            ASSERT_EQ(staged.find(recno), nullptr) << "record " << recno << " after the clear";
    }
}

// The record staged first has no slot of its own: a record that had one in an earlier unit and
// comes first in a later one, or comes first and is staged again after others, keeps its bytes.
TEST(StagedRecords, TheFirstRecordOfAUnitIgnoresAnEarlierUnitsSlot) {
    StagedRecords staged;
    staged.setRecordLength(kLength);
    const std::vector<std::vector<std::pair<uint32_t, int>>> units = {
        {{5, 1}, {7, 1}, {9, 1}},
        {{7, 2}, {9, 2}, {7, 3}},
        {{9, 4}},
        {{5, 5}, {9, 5}, {5, 6}, {9, 6}},
    };
    for (const auto& unit : units) {
        std::map<uint32_t, std::string> expected;
        for (const auto& [recno, version] : unit) {
            staged.put(recno, recordFor(recno, version));
            expected[recno] = recordFor(recno, version);
        }
        EXPECT_EQ(staged.first(), unit.front().first);
        for (uint32_t recno : {5u, 7u, 9u}) {
            const char* found = staged.find(recno);
            ASSERT_EQ(found != nullptr, expected.count(recno) == 1) << "record " << recno;
            if (found) {
                EXPECT_EQ(std::string(found, kLength), expected[recno]) << "record " << recno;
            }
        }
        staged.clear();
    }
}

TEST(RecordSet, KeepsMembersAscendingAcrossEraseAndClear) {
    RecordSet set;
    for (uint32_t r : {900u, 3u, 64u, 63u, 65u, 100000u, 3u})
        set.insert(r);
    set.erase(65);
    set.erase(7);  // not a member
    EXPECT_EQ(set.ascending(), (std::vector<uint32_t>{3, 63, 64, 900, 100000}));
    EXPECT_EQ(set.size(), 5u);
    EXPECT_TRUE(set.contains(100000));
    EXPECT_FALSE(set.contains(65));
    EXPECT_FALSE(set.contains(4000000));
    set.clear();
    EXPECT_TRUE(set.ascending().empty());
    EXPECT_FALSE(set.contains(3));
    set.insert(2);
    EXPECT_EQ(set.ascending(), std::vector<uint32_t>{2});
    // Emptied one by one, then filled again far from where it was.
    set.insert(70000);
    set.erase(2);
    set.erase(70000);
    EXPECT_TRUE(set.empty());
    set.insert(130);
    EXPECT_EQ(set.ascending(), std::vector<uint32_t>{130});
}

// Records of a large table: the set grows from a few words to megabytes, its members kept at every
// step, and a copy or a move holds the same members as the set it came from.
TEST(RecordSet, KeepsMembersWhileGrowingPastLargeTables) {
    RecordSet set;
    std::vector<uint32_t> members;
    for (uint32_t r : {70u, 5000u, 200000u, 1999999u, 150000u, 30000000u, 64u}) {
        EXPECT_TRUE(set.insert(r));
        members.insert(std::upper_bound(members.begin(), members.end(), r), r);
        EXPECT_EQ(set.ascending(), members) << "after " << r;
    }
    EXPECT_FALSE(set.insert(1999999));
    EXPECT_FALSE(set.contains(1999998));
    EXPECT_FALSE(set.contains(29999999));

    RecordSet copy(set);
    RecordSet assigned;
    assigned.insert(3);
    assigned = set;
    set.erase(1999999);
    EXPECT_EQ(copy.ascending(), members);
    EXPECT_EQ(assigned.ascending(), members);
    RecordSet moved(std::move(copy));
    EXPECT_EQ(moved.ascending(), members);
    assigned = std::move(moved);
    EXPECT_EQ(assigned.ascending(), members);
    EXPECT_EQ(assigned.size(), members.size());

    // Cleared and filled again, then grown once more from members high up only.
    set.clear();
    EXPECT_FALSE(set.contains(30000000));
    set.insert(29000000);
    set.insert(40000000);
    EXPECT_EQ(set.ascending(), (std::vector<uint32_t>{29000000, 40000000}));
    set.erase(29000000);
    set.erase(40000000);
    EXPECT_TRUE(set.empty());
    set.insert(80000000);
    EXPECT_EQ(set.ascending(), std::vector<uint32_t>{80000000});
}

// Random operations against a plain ordered set, case by case: records near zero, across a word's
// edge, near the largest record number, and enough members to leave the few kept in the set itself
// for words, emptied by clear and by erase and filled again. Copies and moves are taken on the way
// and must hold their members while the set goes on changing.
TEST(RecordSet, BehavesAsAnOrderedSetAcrossTheSwitchToWords) {
    struct Case {
        const char* name;
        std::vector<uint32_t> pool;  // records drawn from; empty: from [low, low + span)
        uint32_t low;
        uint32_t span;
        int insertPercent;
        int steps;
    };
    constexpr uint32_t kTop = 0xFFFFFFFFu;
    const std::vector<Case> cases = {
        {"near zero, about as many as kept in the set", {}, 0, 12, 55, 4000},
        {"across a word's edge", {}, 50, 30, 60, 4000},
        {"near the largest record number", {}, kTop - 11, 12, 55, 4000},
        {"the largest numbers across words", {}, kTop - 300, 301, 65, 3000},
        {"many members in a large table", {}, 990000, 4000, 75, 6000},
        {"both ends, never more than kept in the set",
         {0, 1, 63, 64, 0x80000000u, kTop - 64, kTop - 1, kTop}, 0, 0, 60, 3000},
    };
    static_assert(RecordSet::kInline == 8, "the last case's pool is as large as the few kept in the set");

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::mt19937 random(20261217);
        auto draw = [&] {
            if (!c.pool.empty())
                return c.pool[random() % c.pool.size()];
            return c.low + uint32_t(random() % c.span);
        };
        auto expectSame = [](const RecordSet& set, const std::set<uint32_t>& model, int step) {
            ASSERT_EQ(set.size(), model.size()) << "step " << step;
            ASSERT_EQ(set.empty(), model.empty()) << "step " << step;
            ASSERT_EQ(set.ascending(), std::vector<uint32_t>(model.begin(), model.end())) << "step " << step;
        };
        RecordSet set;
        std::set<uint32_t> model;
        RecordSet snapshot;
        std::set<uint32_t> snapshotModel;
        bool wentToWords = false;
        for (int step = 0; step < c.steps; ++step) {
            uint32_t r = draw();
            int op = int(random() % 100);
            if (op < 2) {
                set.clear();
                model.clear();
            } else if (op < 2 + c.insertPercent) {
                ASSERT_EQ(set.insert(r), model.insert(r).second) << "step " << step << " record " << r;
            } else {
                // Mostly a member, sometimes a record that is not one.
                if (!model.empty() && op % 3 != 0)
                    r = *std::next(model.begin(), long(random() % model.size()));
                set.erase(r);
                model.erase(r);
            }
            wentToWords = wentToWords || model.size() > RecordSet::kInline;
            for (uint32_t probe : {r, r - 1, r + 1, draw()})
                ASSERT_EQ(set.contains(probe), model.count(probe) == 1) << "step " << step << " probe " << probe;
            expectSame(set, model, step);

            if (step % 97 == 0) {
                // The copy taken at the last turn kept its members while the set changed.
                expectSame(snapshot, snapshotModel, step);
                snapshot = set;
                snapshotModel = model;
                // The set goes on as a copy of itself, moved back in over a set with other members.
                RecordSet other;
                for (uint32_t k = 0; k < uint32_t(step % 13); ++k)
                    other.insert(draw());
                other = RecordSet(set);
                expectSame(other, model, step);
                set = std::move(other);
                expectSame(set, model, step);
                RecordSet moved(std::move(set));
                set = std::move(moved);
                expectSame(set, model, step);
            }
        }
        expectSame(snapshot, snapshotModel, c.steps);
        EXPECT_EQ(wentToWords, c.pool.empty());
        // Emptied and filled again: whether the set has taken words or not, it holds just these.
        uint32_t first = c.pool.empty() ? c.low : c.pool.front();
        uint32_t last = c.pool.empty() ? c.low + (c.span - 1) : c.pool.back();
        set.clear();
        for (uint32_t r : {last, first})
            EXPECT_TRUE(set.insert(r));
        EXPECT_EQ(set.ascending(), (std::vector<uint32_t>{first, last}));
    }
}

}  // namespace
}  // namespace host::db
