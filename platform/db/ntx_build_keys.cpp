#include "platform/db/ntx_build_keys.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>

namespace host::db {

namespace {

// What the sort moves: the first 16 collation weights of a key as two integers that compare like
// the bytes, the record number, and where the key lies (its bytes past the first 16, and the key
// copied into its place once sorted).
struct SortItem {
    uint64_t high;
    uint64_t low;
    uint32_t recno;
    uint32_t at;
};

uint64_t bigEndianWord(const char* p, size_t n) {
    uint64_t w = 0;
    std::memcpy(&w, p, std::min<size_t>(n, 8));
    if constexpr (std::endian::native == std::endian::little)
        w = __builtin_bswap64(w);
    return w;
}

// Keys sorted at once below this count; from it on distributed into groups first.
constexpr size_t kGroupsFrom = 1 << 14;

// Sorts the items, from some thousands on by distributing them into groups first by the leading
// bits in which the keys differ, then sorting each group, which stays in the processor's cache.
// Bits every key shares tell nothing, and keys of digits or capitals vary in a few bits of each
// byte: groups by their first bytes alone would be few and large.
using Items = std::unique_ptr<SortItem[]>;

template <class Less>
void sortItems(Items& items, size_t n, Less less) {
    if (n < kGroupsFrom) {
        std::sort(items.get(), items.get() + n, less);
        return;
    }
    uint64_t varying[2] = {0, 0};
    for (size_t i = 0; i < n; ++i) {
        varying[0] |= items[i].high ^ items[0].high;
        varying[1] |= items[i].low ^ items[0].low;
    }
    // For each of the 16 bytes with chosen bits, a table that puts them in their place of the group
    // number: the most significant varying bit first, about four keys a group.
    struct ByteTable {
        int word;
        int shift;
        uint32_t place[256];
    };
    const int wanted = std::clamp(int(std::bit_width(n)) - 3, 8, 20);
    std::vector<ByteTable> tables;
    int taken = 0;
    for (int b = 0; b < 16 && taken < wanted; ++b) {
        int shift = 56 - 8 * (b % 8);
        unsigned mask = unsigned(varying[b / 8] >> shift) & 0xFF;
        if (mask == 0)
            continue;
        ByteTable& t = tables.emplace_back();
        t.word = b / 8;
        t.shift = shift;
        int chosen[8];
        int at[8];
        int count = 0;
        for (int bit = 7; bit >= 0 && taken < wanted; --bit)
            if (mask & (1u << bit)) {
                chosen[count] = bit;
                at[count++] = wanted - 1 - taken++;
            }
        for (unsigned v = 0; v < 256; ++v) {
            uint32_t g = 0;
            for (int i = 0; i < count; ++i)
                g |= uint32_t((v >> chosen[i]) & 1) << at[i];
            t.place[v] = g;
        }
    }
    if (taken == 0) {
        std::sort(items.get(), items.get() + n, less);
        return;
    }
    auto groupOf = [&](const SortItem& it) {
        uint32_t g = 0;
        for (const ByteTable& t : tables)
            g |= t.place[((t.word == 0 ? it.high : it.low) >> t.shift) & 0xFF];
        return g;
    };
    size_t groups = size_t(1) << wanted;
    std::vector<uint32_t> starts(groups + 1, 0);
    for (size_t i = 0; i < n; ++i)
        ++starts[groupOf(items[i]) + 1];
    for (size_t g = 1; g <= groups; ++g)
        starts[g] += starts[g - 1];
    Items distributed(new SortItem[n]);
    {
        std::vector<uint32_t> next(starts.begin(), starts.end() - 1);
        for (size_t i = 0; i < n; ++i)
            distributed[next[groupOf(items[i])]++] = items[i];
    }
    items.swap(distributed);
    distributed.reset();
    for (size_t g = 0; g < groups; ++g)
        if (starts[g + 1] - starts[g] > 1)
            std::sort(items.get() + starts[g], items.get() + starts[g + 1], less);
}

}  // namespace

void NtxBuildKeys::reserve(size_t count) {
    bytes_.reserve(count * keyLength_);
    recnos_.reserve(count);
}

void NtxBuildKeys::add(std::string_view key, uint32_t recno) {
    size_t n = std::min(key.size(), keyLength_);
    bytes_.append(key.data(), n);
    bytes_.append(keyLength_ - n, ' ');
    recnos_.push_back(recno);
}

void NtxBuildKeys::sort(const CollationTable& collation, bool unique) {
    // Sorting collation weights instead of bytes lets the sort compare integers; the keys themselves
    // stay as added and are copied into their order at the end.
    bool identity = collation.collation() == Collation::Bytes;
    size_t n = size();
    size_t head = std::min<size_t>(keyLength_, 16);
    // Left uninitialised until filled: zeroing them first would write them twice.
    Items items(new SortItem[n]);
    char weights[16];
    for (size_t i = 0; i < n; ++i) {
        const char* k = key(i);
        if (!identity) {
            for (size_t j = 0; j < head; ++j)
                weights[j] = char(collation.weight(uint8_t(k[j])));
            k = weights;
        }
        items[i] = SortItem{bigEndianWord(k, head), head > 8 ? bigEndianWord(k + 8, head - 8) : 0, recnos_[i],
                            uint32_t(i)};
    }
    size_t rest = keyLength_ - head;
    // Bytes past the first 16, compared by weight; weights are a permutation, so equal bytes are
    // equal weights.
    auto compareRest = [&](const SortItem& a, const SortItem& b) {
        const char* x = key(a.at) + 16;
        const char* y = key(b.at) + 16;
        if (identity)
            return std::memcmp(x, y, rest);
        for (size_t j = 0; j < rest; ++j)
            if (x[j] != y[j])
                return collation.weight(uint8_t(x[j])) < collation.weight(uint8_t(y[j])) ? -1 : 1;
        return 0;
    };
    auto compareKeys = [&](const SortItem& a, const SortItem& b) {
        if (a.high != b.high)
            return a.high < b.high ? -1 : 1;
        if (a.low != b.low)
            return a.low < b.low ? -1 : 1;
        return rest == 0 ? 0 : compareRest(a, b);
    };
    if (rest == 0) {
        // The common case, keys of at most 16 bytes, compares integers only.
        sortItems(items, n, [](const SortItem& a, const SortItem& b) {
            if (a.high != b.high)
                return a.high < b.high;
            if (a.low != b.low)
                return a.low < b.low;
            return a.recno < b.recno;
        });
    } else {
        sortItems(items, n, [&](const SortItem& a, const SortItem& b) {
            int c = compareKeys(a, b);
            return c != 0 ? c < 0 : a.recno < b.recno;
        });
    }
    if (unique) {
        SortItem* end = std::unique(items.get(), items.get() + n, [&](const SortItem& a, const SortItem& b) {
            return compareKeys(a, b) == 0;
        });
        n = size_t(end - items.get());
    }

    std::string sorted(n * keyLength_, '\0');
    for (size_t i = 0; i < n; ++i) {
        std::memcpy(sorted.data() + i * keyLength_, key(items[i].at), keyLength_);
        recnos_[i] = items[i].recno;
    }
    recnos_.resize(n);
    recnos_.shrink_to_fit();
    bytes_ = std::move(sorted);
}

}  // namespace host::db
