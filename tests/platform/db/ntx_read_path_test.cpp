// Reading an index through its file mapping: many cached pages, a file that grows past the mapping
// and one that shrinks under it.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "ntx_test_support.h"
#include "platform/core/error.h"
#include "platform/db/db_error.h"

namespace host::db::test {
namespace {

using NtxReadPathTest = NtxTest;

// Sixteen-byte keys in a scattered order, every one distinct.
std::string wideKey(uint32_t n) {
    char key[17];
    std::snprintf(key, sizeof key, "%08uK%07u", n * 2654435761u % 99999989u, n);
    return key;
}

std::vector<IndexEntry> sortedEntries(uint32_t n) {
    std::vector<IndexEntry> entries;
    for (uint32_t r = 1; r <= n; ++r)
        entries.push_back({wideKey(r), r});
    std::sort(entries.begin(), entries.end(), EntryOrder{&collationTable(Collation::German)});
    return entries;
}

TEST_F(NtxReadPathTest, ABigIndexWalksAndSeeksWholeInBothDirections) {
    // About 3,000 pages: more than the first small blocks of the page cache hold.
    constexpr uint32_t kKeys = 60000;
    std::string file = path("big.ntx");
    buildIndex(file, {"KEY", 16, 0, true, Collation::German}, kKeys, wideKey);
    std::vector<IndexEntry> expected = sortedEntries(kKeys);
    auto index = NtxIndex::open(file, true, Collation::German);
    EXPECT_EQ(walkForward(*index), expected);
    std::vector<IndexEntry> backward = walkBackward(*index);
    std::reverse(backward.begin(), backward.end());
    EXPECT_EQ(backward, expected);
    for (uint32_t r : {1u, 777u, 30000u, kKeys}) {
        auto found = index->seek(wideKey(r), false);
        ASSERT_TRUE(found) << r;
        EXPECT_EQ(found->recno, r);
    }
    EXPECT_EQ(index->count(), kKeys);
    EXPECT_EQ(index->check(), "");
}

// A walk through more pages than it keeps lets go of those it passed and reads them again when it
// comes back; seeks in between land on fresh pages too. Read shared (neighbours read with each miss)
// and with the write lock held, as a table opened exclusively reads (each page alone).
TEST_F(NtxReadPathTest, AWalkThroughMorePagesThanItKeepsGivesEveryEntryInBothDirections) {
    constexpr uint32_t kKeys = 300000;  // about 10,000 pages
    std::string file = path("long.ntx");
    buildIndex(file, {"KEY", 16, 0, true, Collation::German}, kKeys, wideKey);
    std::vector<IndexEntry> expected = sortedEntries(kKeys);
    for (bool holding : {false, true}) {
        SCOPED_TRACE(holding ? "write lock held" : "shared");
        auto index = NtxIndex::open(file, !holding, Collation::German);
        index->holdWriteLock(holding);
        EXPECT_EQ(walkForward(*index), expected);
        // Back from the end over every page the walk let go of, with seeks between the steps.
        std::vector<IndexEntry> backward;
        for (auto e = index->last(); e; e = index->prev(*e)) {
            backward.push_back(*e);
            if (backward.size() % 50000 == 0) {
                auto found = index->seek(wideKey(uint32_t(backward.size())), false);
                ASSERT_TRUE(found);
                ASSERT_EQ(found->recno, uint32_t(backward.size()));
            }
        }
        std::reverse(backward.begin(), backward.end());
        EXPECT_EQ(backward, expected);
        EXPECT_EQ(index->count(), kKeys);
        // Positions counted over pages read again after the walk let them go.
        for (uint32_t k : {0u, 4321u, kKeys / 2, kKeys - 1})
            EXPECT_EQ(index->keyNo(expected[k]), k + 1);
    }
}

// The pages an update batch has changed are the only copy of its changes until it ends: a walk
// inside the batch through more pages than a walk keeps must keep them.
TEST_F(NtxReadPathTest, AWalkInsideAnUpdateKeepsTheChangedPages) {
    constexpr uint32_t kKeys = 300000;
    std::string file = path("batch.ntx");
    auto index = buildIndex(file, {"KEY", 16, 0, true, Collation::German}, kKeys, wideKey);
    std::vector<uint32_t> moved = {1, 5000, 150000, kKeys};
    index->beginUpdate();
    for (uint32_t r : moved) {
        ASSERT_TRUE(index->erase(wideKey(r), r));
        ASSERT_TRUE(index->insert(wideKey(r + kKeys), r + kKeys));
    }
    std::vector<IndexEntry> inside = walkForward(*index);
    index->endUpdate();

    std::vector<IndexEntry> expected;
    for (uint32_t r = 1; r <= kKeys; ++r) {
        bool isMoved = std::find(moved.begin(), moved.end(), r) != moved.end();
        expected.push_back(isMoved ? IndexEntry{wideKey(r + kKeys), r + kKeys} : IndexEntry{wideKey(r), r});
    }
    std::sort(expected.begin(), expected.end(), EntryOrder{&collationTable(Collation::German)});
    EXPECT_EQ(inside, expected);
    EXPECT_EQ(walkForward(*NtxIndex::open(file, true, Collation::German)), expected);
    EXPECT_EQ(index->check(), "");
}

TEST_F(NtxReadPathTest, PagesWrittenPastTheMappedLengthAreRead) {
    // The reader maps the small file with room for about a thousand pages; the writer then grows
    // it far beyond, so the reader's next misses lie past its mapping.
    std::string file = path("grow.ntx");
    NtxIndex::create(file, {"KEY", 16, 0, false, Collation::German});
    auto reader = NtxIndex::open(file, true, Collation::German);
    EXPECT_FALSE(reader->first());
    constexpr uint32_t kKeys = 60000;
    {
        auto writer = NtxIndex::open(file, false, Collation::German);
        writer->holdWriteLock(true);
        for (uint32_t r = 1; r <= kKeys; ++r)
            writer->insert(wideKey(r), r);
    }
    ASSERT_GT(std::filesystem::file_size(file), uint64_t(2) << 20);
    EXPECT_EQ(walkForward(*reader), sortedEntries(kKeys));
    EXPECT_EQ(reader->check(), "");
}

TEST_F(NtxReadPathTest, AnIndexCutShortUnderAReaderIsReportedNotACrash) {
    std::string file = path("cut.ntx");
    // Another program (a restore, a copy over the file) leaves it three pages long, the header and
    // with it the version as they were, or empty, so that even the reader's look at the version
    // finds its page gone.
    for (off_t length : {3 * 1024, 0}) {
        buildIndex(file, {"KEY", 16, 0, true, Collation::German}, 5000, wideKey);
        auto reader = NtxIndex::open(file, true, Collation::German);
        ASSERT_TRUE(reader->first());  // a few pages cached, the rest still to be read
        ASSERT_EQ(::truncate(file.c_str(), length), 0);
        try {
            walkForward(*reader);
            ADD_FAILURE() << "walked an index whose pages are gone, cut to " << length;
        } catch (const Error& e) {
            EXPECT_TRUE(e.genCode == gen::kCorruption || e.genCode == gen::kRead) << e.what();
        }
    }
}

}  // namespace
}  // namespace host::db::test
