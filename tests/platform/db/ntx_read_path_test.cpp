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
    {
        auto index = NtxIndex::create(file, {"KEY", 16, 0, true, Collation::German});
        std::vector<IndexEntry> entries;
        for (uint32_t r = 1; r <= kKeys; ++r)
            entries.push_back({wideKey(r), r});
        index->build(std::move(entries));
    }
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
        {
            auto index = NtxIndex::create(file, {"KEY", 16, 0, true, Collation::German});
            std::vector<IndexEntry> entries;
            for (uint32_t r = 1; r <= 5000; ++r)
                entries.push_back({wideKey(r), r});
            index->build(std::move(entries));
        }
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
