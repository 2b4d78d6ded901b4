// Asking the disk ahead for the pages that opening several indexes reads: the pages deep in a file,
// which no read of its ends brings, are in memory afterwards, and damaged files neither stop nor
// mislead it.

#include "platform/db/ntx_open_prefetch.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>
#include <vector>

#include "ntx_test_support.h"
#include "platform/db/ntx_format.h"
#include "platform/db/ntx_tree.h"
#include "tests/platform/db/db_test_support.h"

namespace host::db::test {
namespace {

using namespace ntx;
using NtxOpenPrefetchTest = NtxTest;

// Whether the page holding the byte at offset is in memory, read in whole. Asked through a mapping
// that is never touched: a read that may not wait still starts the disk on the page it misses, and
// would bring the very page whose asking for is tested.
bool inMemory(const std::string& file, uint64_t offset) {
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    const size_t length = size_t(offset) + 1;
    void* map = ::mmap(nullptr, length, PROT_READ, MAP_SHARED, fd, 0);
    ::close(fd);
    if (map == MAP_FAILED)
        return false;
    const size_t page = size_t(::sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> resident((length + page - 1) / page);
    bool in = ::mincore(map, length, resident.data()) == 0 && (resident.back() & 1) != 0;
    ::munmap(map, length);
    return in;
}

// Whether the byte at offset comes into memory: a page asked for ahead arrives once the disk has read
// it, after the asking call returned. The bound is far beyond any disk's read of one page.
bool arrives(const std::string& file, uint64_t offset) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!inMemory(file, offset)) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void evict(const std::string& file) {
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    ::fsync(fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
}

// The offsets of the pages above the leaves on the index's two outer paths.
std::vector<uint32_t> innerOuterPages(const std::string& file) {
    std::string b = readFile(file);
    auto child = [&](uint32_t page, bool right) {
        const char* p = b.data() + page;
        int slot = right ? get16(p + kCountAt) : 0;
        return get32(p + get16(p + kOffsetsAt + 2 * slot) + kItemChildAt);
    };
    std::vector<uint32_t> pages;
    for (bool right : {false, true})
        for (uint32_t at = get32(b.data() + kRootAt); child(at, right) != 0; at = child(at, right))
            pages.push_back(at);
    return pages;
}

// A new index of keys keys of keyLength bytes, in no order, built in one pass.
void buildIndex(const std::string& file, uint32_t keys, int keyLength) {
    auto index = NtxIndex::create(file, {"KEY", keyLength, 0, false, Collation::Bytes});
    std::vector<IndexEntry> entries;
    for (uint32_t r = 1; r <= keys; ++r) {
        std::string key = std::to_string(r * 2654435761u % 99999989u);
        key.resize(size_t(keyLength), 'K');
        entries.push_back({key, r});
    }
    index->build(std::move(entries));
}

// The offsets of the pages below the root on the index's left path, down to its leftmost leaf.
std::vector<uint32_t> leftPath(const std::string& b) {
    std::vector<uint32_t> left;
    for (uint32_t at = get32(b.data() + kRootAt);;) {
        const char* p = b.data() + at;
        at = get32(p + get16(p + kOffsetsAt) + kItemChildAt);
        if (at == 0)
            break;
        left.push_back(at);
    }
    return left;
}

TEST_F(NtxOpenPrefetchTest, ThePagesAnOpenReadsAreInMemoryAfterwardsWhateverTheOtherFilesHold) {
    std::string sound = path("sound.ntx");
    {
        auto index = NtxIndex::create(sound, {"KEY", 16, 0, true, Collation::German});
        std::vector<IndexEntry> entries;
        char key[17];
        for (uint32_t r = 1; r <= 60000; ++r) {
            std::snprintf(key, sizeof key, "%08uK%07u", r * 2654435761u % 99999989u, r);
            entries.push_back({key, r});
        }
        index->build(std::move(entries));
    }
    std::vector<uint32_t> deep = innerOuterPages(sound);
    ASSERT_GE(deep.size(), 4u) << "a tree of three levels";
    // A root whose first child is itself, a file cut inside its header, bytes of no index at all.
    std::string looping = path("looping.ntx");
    std::string bytes = readFile(sound);
    uint32_t root = get32(bytes.data() + kRootAt);
    char* r = bytes.data() + root;
    put32(r + get16(r + kOffsetsAt) + kItemChildAt, root);
    writeFile(looping, bytes);
    writeFile(path("cut.ntx"), bytes.substr(0, 700));
    writeFile(path("noise.ntx"), std::string(8192, '\xff'));

    std::vector<DbFile> files;
    for (const char* name : {"looping.ntx", "cut.ntx", "noise.ntx", "sound.ntx"}) {
        evict(path(name));
        files.push_back(DbFile::open(path(name), OpenMode::ReadOnly));
    }
    files.emplace_back();  // a file that did not open
    if (inMemory(sound, 0))
        GTEST_SKIP() << "the file system keeps the files in memory";
    prefetchIndexOpens(files, 0);
    for (uint32_t page : deep)
        EXPECT_TRUE(inMemory(sound, page)) << "page at " << page;
}

// A cold open asks for the left path of each index before it has read a page of it, from where the
// bulk build puts it: where the build and that reckoning part, every cold open waits once more a level.
TEST_F(NtxOpenPrefetchTest, TheLeftPathOfABulkBuiltIndexIsWhereTheOpenAsksForIt) {
    struct Case {
        uint32_t keys;
        int keyLength;
    };
    for (Case c : {Case{1, 10}, Case{38, 16}, Case{39, 16}, Case{1483, 16}, Case{1522, 16}, Case{60000, 16},
                   Case{100000, 6}, Case{5000, 250}, Case{3000, 1}, Case{200000, 20}}) {
        SCOPED_TRACE(std::to_string(c.keys) + " keys of " + std::to_string(c.keyLength) + " bytes");
        std::string file = path("built.ntx");
        std::filesystem::remove(file);
        buildIndex(file, c.keys, c.keyLength);
        std::string b = readFile(file);
        std::vector<uint32_t> left = leftPath(b);
        std::vector<uint32_t> asked = NtxTree::bulkBuiltLeftPath(c.keys, b.size() / kPageSize - 1);
        EXPECT_EQ(NtxTree::bulkBuiltLeftPath(c.keys, b.size() / kPageSize - 1), left);
    }
}

// The open asks for the left path from the file's size alone, before it reads the header: with the
// header's root damaged, so that no page of the file is read, the pages of that path deep in a bulk
// built file are in memory afterwards, and no other page there is.
TEST_F(NtxOpenPrefetchTest, TheLeftPathIsAskedForFromTheFilesPagesAlone) {
    std::string built = path("built.ntx");
    buildIndex(built, 200000, 20);
    std::string bytes = readFile(built);
    std::vector<uint32_t> left = leftPath(bytes);
    ASSERT_GE(left.size(), 3u) << "a tree of four levels";
    ASSERT_GE(left.front(), 512u << 10) << "the root's first child far past the file's head";
    put32(bytes.data() + kRootAt, 0);
    writeFile(built, bytes);
    writeFile(path("other.ntx"), std::string(8192, '\xff'));

    std::vector<DbFile> files;
    for (const char* name : {"built.ntx", "other.ntx"}) {
        evict(path(name));
        files.push_back(DbFile::open(path(name), OpenMode::ReadOnly));
    }
    if (inMemory(built, 0))
        GTEST_SKIP() << "the file system keeps the files in memory";
    prefetchIndexOpens(files, 200000);
    EXPECT_TRUE(arrives(built, left.front())) << "page at " << left.front();
    EXPECT_FALSE(inMemory(built, left.front() + 64 * kPageSize)) << "a page nobody asked for";
}

}  // namespace
}  // namespace host::db::test
