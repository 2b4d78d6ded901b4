#include "platform/db/index_memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

#include "tests/platform/db/db_test_support.h"

namespace host::db::test {
namespace {

struct Piece {
    unsigned char* at;
    size_t bytes;
    unsigned char mark;
};

// Each piece filled with a mark of its own: a piece handed out twice, or one reaching into another,
// shows as a mark overwritten.
std::vector<Piece> takeMarked(const std::vector<size_t>& sizes, int rounds, unsigned char firstMark) {
    std::vector<Piece> pieces;
    unsigned char mark = firstMark;
    for (int r = 0; r < rounds; ++r)
        for (size_t bytes : sizes) {
            auto* at = static_cast<unsigned char*>(takeIndexMemory(bytes));
            std::memset(at, mark, bytes);
            pieces.push_back({at, bytes, mark});
            mark = mark == 255 ? 1 : mark + 1;
        }
    return pieces;
}

std::string firstOverwritten(const std::vector<Piece>& pieces) {
    for (const Piece& p : pieces)
        for (size_t i = 0; i < p.bytes; ++i)
            if (p.at[i] != p.mark)
                return "piece of " + std::to_string(p.bytes) + " bytes, byte " + std::to_string(i);
    return {};
}

void giveBack(const std::vector<Piece>& pieces) {
    for (const Piece& p : pieces)
        giveIndexMemory(p.at, p.bytes);
}

// Sizes of what an index keeps, a piece larger than any (from the heap) and the smallest, in rounds
// that take more than one block.
const std::vector<size_t> kSizes = {2232, 336, 128, 144, 80, 1, 64, 65, 4096, 4097, 20000};

TEST(IndexMemoryTest, PiecesAreAlignedApartAndTakenAgainOnceGivenBack) {
    size_t before = indexMemoryInUse();
    std::vector<Piece> first = takeMarked(kSizes, 12, 1);
    for (const Piece& p : first)
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p.at) % 64, 0u) << p.bytes << " bytes";
    EXPECT_EQ(firstOverwritten(first), "");
    EXPECT_GE(indexMemoryInUse(), before + 12 * (2232 + 336 + 128 + 144 + 80 + 1 + 64 + 65 + 4096));
    giveBack(first);
    EXPECT_EQ(indexMemoryInUse(), before);

    // The same sizes again take the pieces given back, not new ones: a process opening and closing
    // tables keeps no more than it had open at once.
    std::set<unsigned char*> given;
    for (const Piece& p : first)
        if (p.bytes <= 4096)
            given.insert(p.at);
    std::vector<Piece> second = takeMarked(kSizes, 12, 7);
    for (const Piece& p : second) {
        if (p.bytes <= 4096) {
            EXPECT_TRUE(given.count(p.at)) << "a fresh piece of " << p.bytes << " bytes";
        }
    }
    EXPECT_EQ(firstOverwritten(second), "");
    giveBack(second);
    EXPECT_EQ(indexMemoryInUse(), before);
}

TEST(IndexMemoryTest, ThreadsTakingAndGivingAtOnceGetPiecesOfTheirOwn) {
    size_t before = indexMemoryInUse();
    std::vector<std::string> faults(4);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < faults.size(); ++t)
        threads.emplace_back([&faults, t] {
            for (int round = 0; round < 200 && faults[t].empty(); ++round) {
                std::vector<Piece> pieces = takeMarked(kSizes, 2, static_cast<unsigned char>(1 + 60 * t));
                faults[t] = firstOverwritten(pieces);
                giveBack(pieces);
            }
        });
    for (std::thread& t : threads)
        t.join();
    for (const std::string& fault : faults)
        EXPECT_EQ(fault, "");
    EXPECT_EQ(indexMemoryInUse(), before);
}

class IndexMemoryOfTablesTest : public DbTest {};

TEST_F(IndexMemoryOfTablesTest, ATableClosedGivesBackWhatItsIndexesKept) {
    ASSERT_TRUE(createTable("SUPPLIER", supplierFields()));
    ASSERT_TRUE(open("SUPPLIER"));
    WorkArea& a = area();
    ASSERT_TRUE(a.appendBlank());
    ASSERT_TRUE(a.fieldPut("LIEFNAME", "Alpha"));
    ASSERT_TRUE(a.createIndex("BYNAME", "BYNAME", "LIEFNAME"));
    ASSERT_TRUE(a.createIndex("BYPLZ", "BYPLZ", "PLZ + upper(LIEFNAME)"));
    ASSERT_TRUE(a.createIndex("BYDATE", "BYDATE", "dtos(DATUM) + str(PREIS, 9, 2)"));
    a.close();

    size_t before = indexMemoryInUse();
    // Each way an index is opened and left: all at once, one by one, and closed after a change.
    for (int way = 0; way < 3; ++way) {
        ASSERT_TRUE(open("SUPPLIER"));
        WorkArea& b = area();
        if (way == 1) {
            ASSERT_TRUE(b.addIndex("BYNAME"));
            ASSERT_TRUE(b.addIndex("BYPLZ"));
            ASSERT_TRUE(b.addIndex("BYDATE"));
        } else {
            ASSERT_TRUE(b.addIndexes({"BYNAME", "BYPLZ", "BYDATE"}));
        }
        ASSERT_FALSE(b.eof());
        EXPECT_GT(indexMemoryInUse(), before) << "way " << way;
        if (way == 2) {
            ASSERT_TRUE(b.lockRecord());
            ASSERT_TRUE(b.fieldPut("PLZ", "12345"));
            ASSERT_TRUE(b.commit());
        }
        b.close();
        EXPECT_EQ(indexMemoryInUse(), before) << "way " << way;
    }
}

}  // namespace
}  // namespace host::db::test
