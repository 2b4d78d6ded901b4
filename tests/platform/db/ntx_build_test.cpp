// Bulk build, page splits and merges, the free list, and update batches.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>

#include "ntx_test_support.h"
#include "platform/core/error.h"
#include "platform/db/db_file.h"

namespace host::db::test {
namespace {

std::vector<IndexEntry> randomEntries(size_t n, int keyLength, uint32_t seed) {
    std::mt19937 random(seed);
    static const char kLetters[] = "ABCab\x8E\x84\xE1s 0";
    std::vector<IndexEntry> entries;
    for (size_t i = 0; i < n; ++i) {
        std::string key;
        for (int c = 0; c < keyLength; ++c)
            key += kLetters[std::uniform_int_distribution<int>(0, int(sizeof kLetters) - 2)(random)];
        entries.push_back({key, uint32_t(i + 1)});
    }
    return entries;
}

using NtxBuildTest = NtxTest;

TEST_F(NtxBuildTest, BulkBuildEqualsIncrementalInsert) {
    for (Collation collation : {Collation::German, Collation::Bytes}) {
        auto entries = randomEntries(5000, 3, 7);  // short keys: many equal keys
        auto built = NtxIndex::create(path("built.ntx"), {"K", 3, 0, false, collation});
        built->build(entries);
        auto inserted = NtxIndex::create(path("inserted.ntx"), {"K", 3, 0, false, collation});
        for (const IndexEntry& e : entries)
            inserted->insert(e.key, e.recno);
        Model model = makeModel(collation);
        model.insert(entries.begin(), entries.end());
        std::vector<IndexEntry> expected(model.begin(), model.end());
        EXPECT_EQ(built->check(), "");
        EXPECT_EQ(walkForward(*built), expected);
        EXPECT_EQ(walkForward(*inserted), expected);
        EXPECT_EQ(built->count(), 5000u);
        EXPECT_EQ(built->keyNo(expected[4321]), 4322u);
        // A built index takes further changes like any other.
        ASSERT_TRUE(built->erase(expected[10].key, expected[10].recno));
        built->insert("\xFF\xFF\xFF", 9999);
        EXPECT_EQ(built->check(), "");
        EXPECT_EQ(built->last()->recno, 9999u);
    }
}

// Builds an index of the entries, handed over in shuffled record order, and compares its walk with
// the model's order (a unique index keeping the first record of each key).
void expectBuiltInOrder(const std::string& file, std::vector<IndexEntry> entries, int keyLength, bool unique,
                        Collation collation) {
    SCOPED_TRACE("key length " + std::to_string(keyLength) + (unique ? ", unique" : ""));
    std::shuffle(entries.begin(), entries.end(), std::mt19937(uint32_t(keyLength)));
    Model model = makeModel(collation);
    model.insert(entries.begin(), entries.end());
    std::vector<IndexEntry> expected;
    for (const IndexEntry& e : model)
        if (!unique || expected.empty() || expected.back().key != e.key)
            expected.push_back(e);
    auto index = NtxIndex::create(file, {"K", keyLength, 0, unique, collation});
    index->build(entries);
    EXPECT_EQ(index->check(), "");
    EXPECT_EQ(walkForward(*index), expected);
}

TEST_F(NtxBuildTest, BuildOrdersKeysOfEveryLengthGivenInAnyOrder) {
    // The sort compares the first 16 bytes as integers and the rest apart: keys that differ only in
    // their last bytes, at lengths around those seams.
    for (Collation collation : {Collation::German, Collation::Bytes}) {
        for (int keyLength : {1, 3, 8, 9, 16, 17, 40}) {
            for (bool unique : {false, true}) {
                auto entries = randomEntries(3000, std::min(keyLength, 2), uint32_t(keyLength));
                for (IndexEntry& e : entries)
                    e.key.insert(0, size_t(keyLength) - e.key.size(), '\x8E');
                expectBuiltInOrder(path("any.ntx"), entries, keyLength, unique, collation);
            }
        }
    }
}

TEST_F(NtxBuildTest, ManyKeysAreOrderedAsFewAre) {
    // From some thousands of keys on they are distributed into groups by the leading bits in which
    // they differ before sorting: keys equal in those, in the first only, and different there, many
    // times each.
    for (Collation collation : {Collation::German, Collation::Bytes})
        for (int keyLength : {1, 2, 5, 16})
            for (bool unique : {false, true})
                expectBuiltInOrder(path("many.ntx"),
                                   randomEntries(40000, keyLength, uint32_t(keyLength) + 100), keyLength,
                                   unique, collation);
}

TEST_F(NtxBuildTest, ManyKeysSharingTheirLeadingBytesAreOrdered) {
    // Keys of digits after a prefix all share, varying in a few bits of each byte (a group number
    // and a running number), some varying only past their first 16 bytes, and keys that vary in
    // nothing but their record number.
    std::mt19937 random(5);
    auto digits = [&](int n) {
        std::string d;
        for (int i = 0; i < n; ++i)
            d += char('0' + random() % 10);
        return d;
    };
    struct Case {
        int keyLength;
        std::function<std::string(size_t)> key;
    };
    const Case cases[] = {
        {16, [&](size_t i) { return "00" + std::to_string(1000 + i % 3000) + digits(4) + digits(6); }},
        {20, [&](size_t i) { return "AB\x8E" + std::string(13, ' ') + std::to_string(1000 + i % 9000); }},
        {24, [&](size_t) { return "Z" + digits(1) + std::string(14, '0') + digits(8); }},
        {6,
         [&](size_t) {
             return std::string(
                 "\x8E\x8E\x8E"
                 "000");
         }},
    };
    for (Collation collation : {Collation::German, Collation::Bytes})
        for (const Case& c : cases)
            for (bool unique : {false, true}) {
                std::vector<IndexEntry> entries;
                for (size_t i = 0; i < 30000; ++i)
                    entries.push_back({c.key(i), uint32_t(i + 1)});
                expectBuiltInOrder(path("shared.ntx"), entries, c.keyLength, unique, collation);
            }
}

TEST_F(NtxBuildTest, BuildGivesASoundTreeForEverySize) {
    // Key length 250 leaves two keys a page, 40 eighteen, 10 fifty: deep and shallow trees.
    for (int keyLength : {250, 40, 10}) {
        std::vector<size_t> sizes;
        for (size_t n = 0; n <= 20; ++n)
            sizes.push_back(n);
        for (size_t n : {31, 51, 52, 100, 257, 1000, 2601, 7000})
            sizes.push_back(n);
        for (size_t n : sizes) {
            auto entries = randomEntries(n, keyLength, uint32_t(n));
            auto index = NtxIndex::create(path("sizes.ntx"), {"K", keyLength, 0, false, Collation::German});
            index->build(entries);
            ASSERT_EQ(index->check(), "") << "key length " << keyLength << ", " << n << " keys";
            ASSERT_EQ(index->count(), n);
            ASSERT_EQ(walkForward(*index).size(), n);
        }
    }
}

TEST_F(NtxBuildTest, UniqueBuildKeepsTheFirstRecordOfEachKey) {
    auto index = NtxIndex::create(path("u.ntx"), {"K", 2, 0, true, Collation::German});
    index->build({{"bb", 5}, {"aa", 9}, {"bb", 2}, {"aa", 3}, {"cc", 1}});
    EXPECT_EQ(walkForward(*index), (std::vector<IndexEntry>{{"aa", 3}, {"bb", 2}, {"cc", 1}}));
    EXPECT_FALSE(index->insert("bb", 7));
}

TEST_F(NtxBuildTest, KeysGatheredInAUnitGoInAsInsertingThemOneByOne) {
    // Into an empty index they make a new tree, into one holding keys they are inserted in key
    // order; a unique index keeps the first record of a key either way. Aborting the unit drops
    // them with the pages they changed.
    struct Case {
        const char* name;
        size_t before;
        bool unique;
    };
    for (Case c : {Case{"empty", 0, false}, Case{"empty, unique", 0, true}, Case{"holding keys", 700, false},
                   Case{"holding keys, unique", 700, true}}) {
        SCOPED_TRACE(c.name);
        std::vector<IndexEntry> entries = randomEntries(3000, 4, 5);  // short keys: many repeat
        for (size_t i = 0; i < entries.size(); ++i)
            entries[i].recno = uint32_t(i + 1);
        NtxOptions options{"K", 4, 0, c.unique, Collation::German};
        auto one = NtxIndex::create(path("one.ntx"), options);
        auto gathered = NtxIndex::create(path("gathered.ntx"), options);
        for (size_t i = 0; i < c.before; ++i) {
            one->insert(entries[i].key, entries[i].recno);
            gathered->insert(entries[i].key, entries[i].recno);
        }
        std::vector<IndexEntry> before = walkForward(*gathered);
        gathered->beginUnit();
        for (size_t i = c.before; i < entries.size(); ++i) {
            one->insert(entries[i].key, entries[i].recno);
            gathered->insertInUnit(entries[i].key, entries[i].recno);
        }
        EXPECT_EQ(gathered->count(), one->count());
        EXPECT_EQ(walkForward(*gathered), walkForward(*one));
        gathered->abortUnit();
        EXPECT_EQ(walkForward(*gathered), before);
        EXPECT_EQ(gathered->check(), "");
    }
}

TEST_F(NtxBuildTest, BuildRefusesAnIndexThatHoldsKeys) {
    auto index = NtxIndex::create(path("full.ntx"), {"K", 2, 0, false, Collation::German});
    index->insert("aa", 1);
    EXPECT_THROW(index->build({{"bb", 2}}), Error);
    EXPECT_EQ(walkForward(*index), (std::vector<IndexEntry>{{"aa", 1}}));
}

TEST_F(NtxBuildTest, EmptiedPagesAreReusedFromTheFreeList) {
    auto index = NtxIndex::create(path("free.ntx"), {"K", 40, 0, false, Collation::German});
    auto entries = randomEntries(3000, 40, 11);
    for (const IndexEntry& e : entries)
        index->insert(e.key, e.recno);
    uint64_t grown = std::filesystem::file_size(path("free.ntx"));
    for (const IndexEntry& e : entries)
        ASSERT_TRUE(index->erase(e.key, e.recno));
    EXPECT_EQ(index->check(), "");
    EXPECT_EQ(index->count(), 0u);
    EXPECT_FALSE(index->first());
    // Filling it again takes the freed pages instead of growing the file.
    for (const IndexEntry& e : entries)
        index->insert(e.key, e.recno);
    EXPECT_EQ(index->check(), "");
    EXPECT_EQ(std::filesystem::file_size(path("free.ntx")), grown);
}

TEST_F(NtxBuildTest, UpdateBatchWritesOnceAndOthersSeeTheResult) {
    auto writer = NtxIndex::create(path("batch.ntx"), {"K", 8, 0, false, Collation::German});
    auto reader = NtxIndex::open(path("batch.ntx"), true, Collation::German);
    EXPECT_EQ(reader->count(), 0u);
    int writes = 0;
    setFaultInjector([&](const char* op, const std::string&) {
        writes += std::string(op) == "write";
        return true;
    });
    {
        NtxUpdateScope batch(*writer);
        for (const IndexEntry& e : randomEntries(2000, 8, 3))
            writer->insert(e.key, e.recno);
    }
    setFaultInjector({});
    // The pages go out in runs, the header once; not a write per insert.
    EXPECT_LT(writes, 200);
    EXPECT_EQ(reader->count(), 2000u);
    EXPECT_EQ(reader->check(), "");
}

TEST_F(NtxBuildTest, FailedWriteIsReportedAndTheFileStaysUsable) {
    auto index = NtxIndex::create(path("fail.ntx"), {"K", 8, 0, false, Collation::German});
    for (const IndexEntry& e : randomEntries(500, 8, 5))
        index->insert(e.key, e.recno);
    setFaultInjector([](const char* op, const std::string&) { return std::string(op) != "write"; });
    EXPECT_THROW(index->insert("NEWKEY  ", 999), Error);
    setFaultInjector({});
    // Nothing reached the file, and the cache was dropped with the change.
    EXPECT_EQ(index->count(), 500u);
    EXPECT_EQ(index->check(), "");
    EXPECT_TRUE(index->insert("NEWKEY  ", 999));
    EXPECT_EQ(index->count(), 501u);

    // A batch writes at its end, and a failure there is reported, not passed off as success.
    index->beginUpdate();
    index->insert("BATCH1  ", 1000);
    setFaultInjector([](const char* op, const std::string&) { return std::string(op) != "write"; });
    EXPECT_THROW(index->endUpdate(), Error);
    setFaultInjector({});
    EXPECT_EQ(index->count(), 501u);
    EXPECT_EQ(index->check(), "");
}

// A change cut short after any of its writes (a process killed, a disk failing) must never leave
// a page pointing to one that is not in the file: new pages are written before the pages that
// point to them, the header last.
TEST_F(NtxBuildTest, ChangesCutShortNeverPointPastTheFile) {
    auto key = [](size_t i) {
        char k[41];
        std::snprintf(k, sizeof k, "K%039zu", i);
        return std::string(k);
    };
    // Ascending keys all go to the last leaf; find the insert that splits it below the root (the
    // file grows by one page, and the root is changed to point to the new one).
    size_t splitting = 0;
    {
        auto scratch = NtxIndex::create(path("scratch.ntx"), {"K", 40, 0, false, Collation::German});
        uint64_t size = std::filesystem::file_size(path("scratch.ntx"));
        for (size_t i = 0; splitting == 0; ++i) {
            scratch->insert(key(i), uint32_t(i + 1));
            uint64_t now = std::filesystem::file_size(path("scratch.ntx"));
            if (now == size + 1024 && i > 20)
                splitting = i;
            size = now;
        }
    }
    for (int failAt = 1; failAt <= 4; ++failAt) {
        std::string file = path("cut.ntx");
        auto index = NtxIndex::create(file, {"K", 40, 0, false, Collation::German});
        for (size_t i = 0; i < splitting; ++i)
            index->insert(key(i), uint32_t(i + 1));
        int writes = 0;
        setFaultInjector([&](const char* op, const std::string&) {
            return std::string(op) != "write" || ++writes < failAt;
        });
        bool failed = false;
        try {
            index->insert(key(splitting), uint32_t(splitting + 1));
        } catch (const Error&) {
            failed = true;
        }
        setFaultInjector({});
        index.reset();
        auto reopened = NtxIndex::open(file, true, Collation::German);
        std::string fault = reopened->check();
        // Between the first and the last write the tree may lack the keys that moved (the work
        // area's check against the table finds that and rebuilds); a dangling page it never has.
        EXPECT_EQ(fault.find("outside the file"), std::string::npos)
            << "failing write " << failAt << ": " << fault;
        EXPECT_TRUE(failed);
        if (failAt == 1) {
            EXPECT_EQ(fault, "");
            EXPECT_EQ(reopened->count(), splitting);
        }
    }
}

}  // namespace
}  // namespace host::db::test
