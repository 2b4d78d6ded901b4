#include "platform/db/ntx_build_keys.h"

#include <algorithm>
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
    unsigned char b[8] = {};
    std::memcpy(b, p, std::min<size_t>(n, 8));
    uint64_t w = 0;
    for (unsigned char c : b)
        w = w << 8 | c;
    return w;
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
    std::sort(items.begin(), items.end(), [&](const SortItem& a, const SortItem& b) {
        int c = compareKeys(a, b);
        return c != 0 ? c < 0 : a.recno < b.recno;
    });
    if (unique) {
        auto end = std::unique(items.begin(), items.end(),
                               [&](const SortItem& a, const SortItem& b) { return compareKeys(a, b) == 0; });
        items.erase(end, items.end());
    }

    std::string sorted(items.size() * keyLength_, '\0');
    for (size_t i = 0; i < items.size(); ++i) {
        const char* from = key(items[i].at);
        char* to = sorted.data() + i * keyLength_;
        if (identity)
            std::memcpy(to, from, keyLength_);
        else
            for (size_t j = 0; j < keyLength_; ++j)
                to[j] = char(collation.byteOf(uint8_t(from[j])));
        recnos_[i] = items[i].recno;
    }
    recnos_.resize(items.size());
    recnos_.shrink_to_fit();
    bytes_ = std::move(sorted);
}

}  // namespace host::db
