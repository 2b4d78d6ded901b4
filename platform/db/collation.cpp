#include "platform/db/collation.h"

#include <algorithm>
#include <cstring>

namespace host::db {

namespace {

// Code page 850 bytes of the letters that sort right after a base letter in the German order.
struct Follower {
    uint8_t base;
    uint8_t letter;
};
constexpr Follower kGermanFollowers[] = {
    {'A', 0x8E},  // Ä
    {'O', 0x99},  // Ö
    {'U', 0x9A},  // Ü
    {'a', 0x84},  // ä
    {'o', 0x94},  // ö
    {'s', 0xE1},  // ß
    {'u', 0x81},  // ü
};

bool isFollower(unsigned byte) {
    return std::any_of(std::begin(kGermanFollowers), std::end(kGermanFollowers),
                       [&](const Follower& f) { return f.letter == byte; });
}

}  // namespace

CollationTable::CollationTable(Collation collation) : collation_(collation) {
    int next = 0;
    auto place = [&](unsigned byte) {
        byte_[next] = uint8_t(byte);
        weight_[byte] = uint8_t(next);
        ++next;
    };
    if (collation == Collation::Bytes) {
        for (unsigned b = 0; b < 256; ++b)
            place(b);
        return;
    }
    for (unsigned b = 0; b < 128; ++b) {
        place(b);
        for (const Follower& f : kGermanFollowers)
            if (f.base == b)
                place(f.letter);
    }
    for (unsigned b = 128; b < 256; ++b)
        if (!isFollower(b))
            place(b);
}

int CollationTable::compare(const char* a, const char* b, size_t n) const {
    // The weights are a permutation of the bytes, so the first differing byte decides, and only
    // its weight needs looking up; equal bytes are skipped at memcmp speed.
    auto [pa, pb] = std::mismatch(a, a + n, b);
    if (pa == a + n)
        return 0;
    return int(weight_[uint8_t(*pa)]) - int(weight_[uint8_t(*pb)]);
}

int CollationTable::compare(std::string_view a, std::string_view b) const {
    size_t n = std::min(a.size(), b.size());
    int c = compare(a.data(), b.data(), n);
    if (c != 0)
        return c;
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

const CollationTable& collationTable(Collation collation) {
    static const CollationTable german(Collation::German);
    static const CollationTable bytes(Collation::Bytes);
    return collation == Collation::Bytes ? bytes : german;
}

}  // namespace host::db
