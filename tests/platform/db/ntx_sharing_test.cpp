// Two processes, or two index objects of one process, on one index file.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <optional>

#include "ntx_test_support.h"
#include "tests/platform/db/db_test_support.h"

namespace host::db::test {
namespace {

// The product wraps at 32 bits before the remainder is taken, which scatters successive numbers
// over the key range: 1 gives 0000427799. Ten digits and the terminating zero fill the buffer.
std::string keyOf(uint32_t n) {
    char key[11];
    std::snprintf(key, sizeof key, "%010u", n * 2654435761u % 1000003u);
    return key;
}

// Runs body in a child process; answers whether it ended normally with status 0.
template <class F>
pid_t spawnChild(F body) {
    // The parent gets the process number at once and must hand it to childSucceeded, which does
    // the waiting; -1 means that no child was made.
    pid_t pid = ::fork();
    // The child must not leave this block, or it would run the rest of the test a second time. So
    // exceptions end here as status 2, and _exit skips the exit handlers and buffers taken over
    // from the parent.
    if (pid == 0) {
        int status = 0;
        try {
            status = body() ? 0 : 1;
        } catch (...) {
            status = 2;
        }
        ::_exit(status);
    }
    return pid;
}

bool childSucceeded(pid_t pid) {
    int status = 0;
    // A child killed by a signal has no exit status and counts as failed.
    return ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

using NtxSharingTest = NtxTest;

TEST_F(NtxSharingTest, AHeldWriteLockWritesNothingUntilItsFirstChangeThenMovesTheVersion) {
    std::string file = path("held.ntx");
    {
        auto index = NtxIndex::create(file, {"KEY", 10, 0, false, Collation::German});
        for (uint32_t r = 1; r <= 300; ++r)
            index->insert(keyOf(r), r);
    }
    auto reader = NtxIndex::open(file, true, Collation::German);
    ASSERT_EQ(walkForward(*reader).size(), 300u);  // every page cached
    std::string before = readFile(file);
    {
        auto writer = NtxIndex::open(file, false, Collation::German);
        writer->holdWriteLock(true);
        // Neither the hold nor a sync with no changes may touch the file.
        writer->sync();
        EXPECT_EQ(readFile(file), before) << "a hold without changes wrote";
        writer->holdWriteLock(false);
    }
    EXPECT_EQ(readFile(file), before);
    {
        auto writer = NtxIndex::open(file, false, Collation::German);
        // This writer goes out of scope with the lock held, and both inserts must be in the file
        // once it is closed.
        writer->holdWriteLock(true);
        writer->insert("0000000000", 301);
        writer->insert("0000000001", 302);
    }
    // The reader's cached pages are stale now; only the version tells it so.
    std::vector<IndexEntry> walked = walkForward(*reader);
    ASSERT_EQ(walked.size(), 302u);
    EXPECT_EQ(walked[0], (IndexEntry{"0000000000", 301}));
    EXPECT_EQ(reader->check(), "");
}

TEST_F(NtxSharingTest, TwoProcessesInsertingEndWithEveryKeyOnce) {
    std::string file = path("shared.ntx");
    // The creating object is gone at once, so no open index is carried across the fork; each
    // process opens its own in insertRange.
    NtxIndex::create(file, {"KEY", 10, 0, false, Collation::German});
    auto insertRange = [&](uint32_t from, uint32_t to) {
        auto index = NtxIndex::open(file, false, Collation::German);
        for (uint32_t r = from; r <= to; ++r) {
            index->insert(keyOf(r), r);
            // Reads between the writes see the other process's pages as they change.
            if (r % 50 == 0 && !index->seek(keyOf(r), false))
                return false;
        }
        index->sync();
        return true;
    };
    pid_t child = spawnChild([&] { return insertRange(1001, 2000); });
    ASSERT_GT(child, 0);
    // Runs while the child inserts its own range. The ranges don't overlap, so each record number
    // is written by one process only.
    EXPECT_TRUE(insertRange(1, 1000));
    ASSERT_TRUE(childSucceeded(child));

    auto index = NtxIndex::open(file, true, Collation::German);
    EXPECT_EQ(index->check(), "");
    std::vector<IndexEntry> all = walkForward(*index);
    ASSERT_EQ(all.size(), 2000u);
    std::vector<int> seen(2001, 0);
    for (const IndexEntry& e : all) {
        // Key and record number must still belong together. With 2000 entries in all, exactly one
        // for each number rules out lost and doubled ones.
        ASSERT_EQ(e.key, keyOf(e.recno));
        ++seen[e.recno];
    }
    for (uint32_t r = 1; r <= 2000; ++r)
        EXPECT_EQ(seen[r], 1) << "record " << r;
}

TEST_F(NtxSharingTest, CachedPagesGiveWayToAnotherProcesssChanges) {
    std::string file = path("cached.ntx");
    // Stays open, with its cached pages, while the child changes the file through an object of its
    // own.
    auto reader = NtxIndex::create(file, {"KEY", 10, 0, false, Collation::Bytes});
    for (uint32_t r = 1; r <= 500; ++r)
        reader->insert(keyOf(r), r);
    ASSERT_EQ(walkForward(*reader).size(), 500u);  // every page now cached

    pid_t child = spawnChild([&] {
        auto writer = NtxIndex::open(file, false, Collation::Bytes);
        for (uint32_t r = 1; r <= 250; ++r)
            writer->erase(keyOf(r), r);
        for (uint32_t r = 501; r <= 1500; ++r)
            writer->insert(keyOf(r), r);
        return true;
    });
    ASSERT_TRUE(childSucceeded(child));

    // 500 less the 250 erased plus the 1000 inserted.
    EXPECT_EQ(reader->count(), 1250u);
    EXPECT_FALSE(reader->seek(keyOf(1), false));
    EXPECT_EQ(reader->seek(keyOf(1500), false)->recno, 1500u);
    EXPECT_EQ(walkForward(*reader).size(), 1250u);
    EXPECT_EQ(reader->check(), "");
}

TEST_F(NtxSharingTest, PagesReadBesideAMissGiveWayToAnotherProcesssChanges) {
    // Keys in file order: a seek's miss brings the leaves around its own, which it never looked at.
    std::string file = path("beside.ntx");
    // Steps of 10 leave room beside each key: record 9400 has 0000094000, and 0000094005 sorts
    // between it and the next.
    auto sequential = [](uint32_t r) {
        char key[11];
        std::snprintf(key, sizeof key, "%010u", r * 10);
        return std::string(key);
    };
    buildIndex(file, {"KEY", 10, 0, false, Collation::Bytes}, 20000, sequential);
    auto reader = NtxIndex::open(file, true, Collation::Bytes);
    // Seeks spread over the file (read calls at first, then the file mapped), then one in the middle.
    for (uint32_t r = 500; r <= 20000; r += 1000)
        ASSERT_TRUE(reader->seek(sequential(r), false));
    ASSERT_TRUE(reader->seek(sequential(10000), false));

    // Keys in the leaves next to the one the last seek read, changed by another process.
    std::vector<uint32_t> near;
    // Every sixtieth record from 9400 to 10600 without 10000 itself, 20 in all.
    for (uint32_t r = 10000 - 600; r <= 10000 + 600; r += 60)
        if (r != 10000)
            near.push_back(r);
    pid_t child = spawnChild([&] {
        auto writer = NtxIndex::open(file, false, Collation::Bytes);
        for (uint32_t r : near) {
            if (!writer->erase(sequential(r), r))
                return false;
            // The new record number is above 20000, so a seek shows whether it found the new entry
            // or an old one.
            writer->insert(sequential(r).substr(0, 9) + "5", 30000 + r);
        }
        return true;
    });
    ASSERT_TRUE(childSucceeded(child));

    for (uint32_t r : near) {
        EXPECT_FALSE(reader->seek(sequential(r), false)) << "erased key of record " << r;
        auto moved = reader->seek(sequential(r).substr(0, 9) + "5", false);
        ASSERT_TRUE(moved) << "new key beside record " << r;
        EXPECT_EQ(moved->recno, 30000 + r);
    }
    // Each change erased one entry and inserted one, so the total is the same.
    EXPECT_EQ(reader->count(), 20000u);
    EXPECT_EQ(reader->check(), "");
}

TEST_F(NtxSharingTest, AWalkThatLetsGoOfPassedPagesSeesAnotherProcesssChangesOnBothSides) {
    // More pages than a walk keeps: the reader has let go of pages behind it when the change comes.
    std::string file = path("walk.ntx");
    auto sequential = [](uint32_t r) {
        char key[17];
        std::snprintf(key, sizeof key, "%015u0", r * 10);
        return std::string(key);
    };
    constexpr uint32_t kKeys = 300000;
    buildIndex(file, {"KEY", 16, 0, false, Collation::Bytes}, kKeys, sequential);
    auto reader = NtxIndex::open(file, true, Collation::Bytes);
    std::optional<IndexEntry> e = reader->first();
    // From record 1 this makes 149999 steps and ends on record 150000, in the middle.
    for (uint32_t r = 1; r < kKeys / 2; ++r)
        e = reader->next(*e);
    ASSERT_TRUE(e);
    ASSERT_EQ(e->recno, kKeys / 2);

    // Behind the reader and ahead of it: keys erased, and new keys between the old ones.
    std::vector<uint32_t> changed = {10, 1000, 100000, kKeys / 2 + 10, kKeys / 2 + 50000, kKeys - 1};
    // Replaces the final 0, so the new key sorts right after the erased one and before the next
    // record's.
    auto between = [&](uint32_t r) { return sequential(r).substr(0, 15) + "5"; };
    pid_t child = spawnChild([&] {
        auto writer = NtxIndex::open(file, false, Collation::Bytes);
        for (uint32_t r : changed) {
            if (!writer->erase(sequential(r), r))
                return false;
            writer->insert(between(r), kKeys + r);
        }
        return true;
    });
    ASSERT_TRUE(childSucceeded(child));

    std::vector<uint32_t> ahead;
    // Goes on from the entry held since before the change, which is itself not among the changed
    // ones.
    for (e = reader->next(*e); e; e = reader->next(*e))
        ahead.push_back(e->recno);
    std::vector<uint32_t> behind;
    for (e = reader->prev(IndexEntry{sequential(kKeys / 2), kKeys / 2}); e; e = reader->prev(*e))
        behind.push_back(e->recno);
    // The 1 is the middle entry, which neither walk returns; six erased and six inserted leave the
    // total as it was.
    ASSERT_EQ(ahead.size() + behind.size() + 1, size_t(kKeys));
    for (uint32_t r : changed) {
        // A new key lies next to the one it replaces, so both belong to the same side of the
        // middle.
        auto& side = r > kKeys / 2 ? ahead : behind;
        EXPECT_EQ(std::count(side.begin(), side.end(), r), 0) << "erased key of record " << r;
        EXPECT_EQ(std::count(side.begin(), side.end(), kKeys + r), 1) << "new key beside record " << r;
    }
    EXPECT_EQ(reader->check(), "");
}

TEST_F(NtxSharingTest, TwoIndexObjectsOfOneProcessShareLikeTwoProcesses) {
    std::string file = path("two.ntx");
    auto a = NtxIndex::create(file, {"KEY", 10, 0, false, Collation::German});
    auto b = NtxIndex::open(file, false, Collation::German);
    // Odd records go in through a and even ones through b, so each insert after the first follows
    // a change made by the other object.
    for (uint32_t r = 1; r <= 600; ++r) {
        (r % 2 ? a : b)->insert(keyOf(r), r);
        if (r % 100 == 0) {
            ASSERT_EQ(a->count(), r);
            ASSERT_EQ(b->count(), r);
        }
    }
    EXPECT_EQ(walkForward(*a), walkForward(*b));
    EXPECT_EQ(a->check(), "");
}

}  // namespace
}  // namespace host::db::test
