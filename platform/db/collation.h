#pragma once
// Order of character index keys. The collation is a runtime setting that every process on a data
// directory must share, since an index file does not record the order its keys were written in.
// Keys are the table's bytes: the German order places the letters of the table's code page.

#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/core/settings.h"
#include "platform/db/code_page.h"

namespace host::db {

// Weights of one collation: a permutation of the 256 byte values, so that comparing weights byte
// by byte gives the collation's order and equal weights mean equal bytes.
class CollationTable {
public:
    CollationTable(Collation collation, const CodePage& codePage);

    Collation collation() const { return collation_; }
    uint8_t weight(uint8_t byte) const { return weight_[byte]; }
    uint8_t byteOf(uint8_t weight) const { return byte_[weight]; }

    // Three-way comparison of two keys of equal length n: negative, zero or positive. Inline: every
    // step of a seek and every key of a page checked compares, mostly keys of a few words.
    int compare(const char* a, const char* b, size_t n) const {
        // The weights are a permutation of the bytes, so the first differing byte decides, and only
        // its weight needs looking up. Equal bytes are skipped eight at a time: keys of one group
        // share long prefixes.
        size_t i = 0;
        for (; i + 8 <= n; i += 8) {
            uint64_t x, y;
            std::memcpy(&x, a + i, 8);
            std::memcpy(&y, b + i, 8);
            if (uint64_t diff = x ^ y) {
                // The first byte in memory is the lowest on a little-endian machine, the highest else.
                if constexpr (std::endian::native == std::endian::little)
                    i += size_t(std::countr_zero(diff)) / 8;
                else
                    i += size_t(std::countl_zero(diff)) / 8;
                return int(weight_[uint8_t(a[i])]) - int(weight_[uint8_t(b[i])]);
            }
        }
        for (; i < n; ++i)
            if (a[i] != b[i])
                return int(weight_[uint8_t(a[i])]) - int(weight_[uint8_t(b[i])]);
        return 0;
    }
    int compare(std::string_view a, std::string_view b) const;

private:
    Collation collation_;
    uint8_t weight_[256];
    uint8_t byte_[256];
};

// The shared table of a collation over keys in a code page; lives for the whole process.
const CollationTable& collationTable(Collation collation, const CodePage& codePage = CodePage::cp850());

}  // namespace host::db
