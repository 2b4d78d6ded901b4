#include "platform/db/staged_records.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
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

}  // namespace
}  // namespace host::db
