#include "platform/db/ntx_open_prefetch.h"

#include <fcntl.h>
#include <sys/uio.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/db/ntx_format.h"
#include "platform/db/ntx_tree.h"

namespace host::db {

using namespace ntx;

namespace {

// Asked for at both ends of each file first: a one-pass build leaves the leftmost leaf right after
// the header and the root with the right path at the end, and the check at open reads them there in
// one call each. No more: a disk that reads megabytes for twenty files makes the open wait for all
// of them (64 KB at each end cost a cold open of twenty indexes 1.5-2 ms).
constexpr uint64_t kEdgeBytes = 8 << 10;
// A file opened alone waits for each level of its left path in turn, the disk idle meanwhile: the
// head asked for then reaches the leftmost branch page above the leaves too, which a one-pass
// build writes after as many leaves as a page holds keys (64 KB: keys of six bytes and more).
constexpr uint64_t kLoneHeadBytes = 64 << 10;
// Far deeper than any index of a table the format can hold.
constexpr int kMostLevels = 12;

// Whether the byte at offset is in memory: a read that would wait answers EAGAIN instead.
bool inMemory(const DbFile& f, uint64_t offset) {
    char b;
    iovec v{&b, 1};
    return ::preadv2(f.fd(), &v, 1, off_t(offset), RWF_NOWAIT) == 1;
}

void ask(const DbFile& f, uint64_t offset, uint64_t length) {
    ::posix_fadvise(f.fd(), off_t(offset), off_t(length), POSIX_FADV_WILLNEED);
}

// One file's two outer paths, followed a level at a time.
struct Descent {
    const DbFile* file;
    uint64_t size;
    uint64_t head;                // where the start asked for at first ends
    uint64_t tail;                // where the end asked for at first begins
    std::vector<uint32_t> asked;  // pages between them asked for at first
    uint32_t at[2];               // the next page of the left and the right path; 0 when it ended
};

// The child a path goes to from the page, or 0 at a leaf or at anything that does not look right.
uint32_t childOf(const char* page, bool right, uint64_t size) {
    int count = get16(page + kCountAt);
    int slot = right ? count : 0;
    if (count < 0 || kOffsetsAt + 2 * uint32_t(slot) + 2 > kPageSize)
        return 0;
    uint32_t item = get16(page + kOffsetsAt + 2 * slot);
    if (item + kItemOverhead > kPageSize)
        return 0;
    uint32_t child = get32(page + item + kItemChildAt);
    return child != 0 && child % kPageSize == 0 && child < size ? child : 0;
}

// The record number of the page's first key when the page is a leaf holding keys; 0 otherwise.
uint32_t firstRecnoOfLeaf(const char* page) {
    uint32_t item = get16(page + kOffsetsAt);
    if (get16(page + kCountAt) == 0 || item + kItemOverhead > kPageSize ||
        get32(page + item + kItemChildAt) != 0)
        return 0;
    return get32(page + item + kItemRecnoAt);
}

bool askForOpens(const std::vector<DbFile>& files, uint64_t keys,
                 const std::function<void(uint32_t)>& firstRecord) {
    // The indexes of a table are read, and leave the memory, together: the first and the last file
    // tell for all of them.
    std::vector<const DbFile*> open;
    for (const DbFile& f : files)
        if (f.isOpen())
            open.push_back(&f);
    if (open.empty())
        return false;
    const DbFile& first = *open.front();
    const DbFile& last = *open.back();
    if (inMemory(first, 0) && (&last == &first || inMemory(last, 0)))
        return true;
    std::vector<Descent> descents;
    for (const DbFile* file : open) {
        const DbFile& f = *file;
        // As the open's check saw it: what a station appended since is not asked for.
        uint64_t size = f.sizeWhenChecked() != 0 ? f.sizeWhenChecked() : f.size();
        // A file as a bulk build left it has its left path where the build puts it: asked for with
        // the ends, the open waits for the disk once instead of once a level.
        std::vector<uint32_t> path;
        if (size % kPageSize == 0 && size >= 2 * kPageSize)
            path = NtxTree::bulkBuiltLeftPath(keys, size / kPageSize - 1);
        uint64_t head = open.size() == 1 && path.empty() ? kLoneHeadBytes : kEdgeBytes;
        uint64_t tail = std::max(size, head + kEdgeBytes) - kEdgeBytes;
        ask(f, 0, head);
        if (size > tail)
            ask(f, tail, size - tail);
        for (uint32_t page : path)
            if (page >= head && page < tail)
                ask(f, page, kPageSize);
        descents.push_back({&f, size, head, tail, std::move(path), {0, 0}});
    }
    // The headers name the roots; each level's pages name the next, asked for all files before the
    // first of them is read.
    for (Descent& d : descents) {
        char header[kRootAt + 4];
        if (d.file->readAt(0, header) == sizeof header) {
            uint32_t root = get32(header + kRootAt);
            if (root != 0 && root % kPageSize == 0 && root < d.size)
                d.at[0] = d.at[1] = root;
        }
    }
    char page[kPageSize];
    for (int level = 0; level < kMostLevels; ++level) {
        bool any = false;
        for (Descent& d : descents) {
            for (int side = 0; side < 2; ++side) {
                if (d.at[side] == 0)
                    continue;
                if (d.file->readAt(d.at[side], page) != kPageSize) {
                    d.at[side] = 0;
                    continue;
                }
                d.at[side] = childOf(page, side == 1, d.size);
                if (d.at[side] != 0) {
                    // Each asking starts the disk at once (about 5 us a call): pages at the ends
                    // are on their way already.
                    if (d.at[side] >= d.head && d.at[side] < d.tail &&
                        std::find(d.asked.begin(), d.asked.end(), d.at[side]) == d.asked.end())
                        ask(*d.file, d.at[side], kPageSize);
                    any = true;
                } else if (side == 0 && d.file == &files.front() && firstRecord) {
                    if (uint32_t recno = firstRecnoOfLeaf(page))
                        firstRecord(recno);
                }
            }
        }
        if (!any)
            break;
    }
    return false;
}

}  // namespace

bool prefetchIndexOpens(const std::vector<DbFile>& files, uint64_t keys,
                        const std::function<void(uint32_t)>& firstRecord) {
    try {
        return askForOpens(files, keys, firstRecord);
    } catch (...) {
        // A read that failed here fails again, and is reported, where the open itself reads.
        return false;
    }
}

}  // namespace host::db
