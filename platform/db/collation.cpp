#include "platform/db/collation.h"

#include <algorithm>
#include <type_traits>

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

CollationTable::CollationTable(Collation collation, const CodePage& codePage) : collation_(collation) {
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
                place(codePage.from850(f.letter));
    }
    for (unsigned b = 128; b < 256; ++b)
        if (!isFollower(codePage.to850(uint8_t(b))))
            place(b);
}

int CollationTable::compare(std::string_view a, std::string_view b) const {
    size_t n = std::min(a.size(), b.size());
    int c = compare(a.data(), b.data(), n);
    if (c != 0)
        return c;
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

static_assert(std::is_trivially_destructible_v<CollationTable> && std::is_trivially_destructible_v<CodePage>);

const CollationTable& collationTable(Collation collation, const CodePage& codePage) {
    // Byte order is one for every page; the German order is one for each page served, made when a
    // table of that page is first met (nothing of either is destroyed: the order of their making
    // does not matter at the exit).
    if (collation == Collation::Bytes) {
        static const CollationTable bytes(Collation::Bytes, CodePage::cp850());
        return bytes;
    }
    switch (codePage.number()) {
        case 437: {
            static const CollationTable german437(Collation::German, *CodePage::ofMark(0x01));
            return german437;
        }
        case 1252: {
            static const CollationTable german1252(Collation::German, *CodePage::ofMark(0x03));
            return german1252;
        }
        default: {
            static const CollationTable german(Collation::German, CodePage::cp850());
            return german;
        }
    }
}

}  // namespace host::db
