#include "platform/db/ntx_build_keys.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace host::db {

namespace {

// What the sort moves: the first 16 collation weights of a key as two integers that compare like
// the bytes, the record number, and where the key lies for the bytes past the first 16.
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

// The inverse of bigEndianWord for the first n bytes.
void putBigEndianWord(char* p, size_t n, uint64_t w) {
    for (size_t i = 0; i < n; ++i)
        p[i] = char(w >> (56 - 8 * i));
}

// Keys sorted at once below this count; from it on distributed into groups first.
constexpr size_t kBucketsFrom = 1 << 14;
constexpr size_t kBuckets = 1 << 16;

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
    // Sorting collation weights instead of bytes lets the sort compare integers and memcmp.
    bool identity = collation.collation() == Collation::Bytes;
    if (!identity)
        for (char& c : bytes_)
            c = char(collation.weight(uint8_t(c)));

    size_t n = size();
    std::vector<SortItem> items(n);
    for (size_t i = 0; i < n; ++i) {
        const char* k = key(i);
        items[i] =
            SortItem{bigEndianWord(k, keyLength_), keyLength_ > 8 ? bigEndianWord(k + 8, keyLength_ - 8) : 0,
                     recnos_[i], uint32_t(i)};
    }
    size_t rest = keyLength_ > 16 ? keyLength_ - 16 : 0;
    auto compareKeys = [&](const SortItem& a, const SortItem& b) {
        if (a.high != b.high)
            return a.high < b.high ? -1 : 1;
        if (a.low != b.low)
            return a.low < b.low ? -1 : 1;
        return rest == 0 ? 0 : std::memcmp(key(a.at) + 16, key(b.at) + 16, rest);
    };
    if (rest == 0) {
        // The common case, keys of at most 16 bytes, compares integers only.
        auto less = [](const SortItem& a, const SortItem& b) {
            if (a.high != b.high)
                return a.high < b.high;
            if (a.low != b.low)
                return a.low < b.low;
            return a.recno < b.recno;
        };
        if (n < kBucketsFrom) {
            std::sort(items.begin(), items.end(), less);
        } else {
            // Distributed by their first two bytes first, the keys are then sorted in small groups
            // that stay in the processor's cache.
            std::vector<uint32_t> starts(kBuckets + 1, 0);
            for (const SortItem& it : items)
                ++starts[(it.high >> 48) + 1];
            for (size_t b = 1; b <= kBuckets; ++b)
                starts[b] += starts[b - 1];
            std::vector<SortItem> distributed(n);
            std::vector<uint32_t> next(starts.begin(), starts.end() - 1);
            for (const SortItem& it : items)
                distributed[next[it.high >> 48]++] = it;
            items.swap(distributed);
            distributed = {};
            for (size_t b = 0; b < kBuckets; ++b)
                if (starts[b + 1] - starts[b] > 1)
                    std::sort(items.begin() + starts[b], items.begin() + starts[b + 1], less);
        }
    } else {
        std::sort(items.begin(), items.end(), [&](const SortItem& a, const SortItem& b) {
            int c = compareKeys(a, b);
            return c != 0 ? c < 0 : a.recno < b.recno;
        });
    }
    if (unique) {
        auto end = std::unique(items.begin(), items.end(),
                               [&](const SortItem& a, const SortItem& b) { return compareKeys(a, b) == 0; });
        items.erase(end, items.end());
    }

    // The first 16 bytes come back from the items themselves, in order; only longer keys fetch
    // their rest from where they were added.
    std::string sorted(items.size() * keyLength_, '\0');
    for (size_t i = 0; i < items.size(); ++i) {
        char* to = sorted.data() + i * keyLength_;
        putBigEndianWord(to, std::min<size_t>(keyLength_, 8), items[i].high);
        if (keyLength_ > 8)
            putBigEndianWord(to + 8, std::min<size_t>(keyLength_ - 8, 8), items[i].low);
        if (rest > 0)
            std::memcpy(to + 16, key(items[i].at) + 16, rest);
        if (!identity)
            for (size_t j = 0; j < keyLength_; ++j)
                to[j] = char(collation.byteOf(uint8_t(to[j])));
        recnos_[i] = items[i].recno;
    }
    recnos_.resize(items.size());
    recnos_.shrink_to_fit();
    bytes_ = std::move(sorted);
}

}  // namespace host::db
