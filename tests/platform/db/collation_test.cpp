#include "platform/db/collation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace host::db {
namespace {

std::vector<std::string> sorted(std::vector<std::string> words, Collation collation) {
    const CollationTable& table = collationTable(collation);
    std::sort(words.begin(), words.end(),
              [&](const std::string& a, const std::string& b) { return table.compare(a, b) < 0; });
    return words;
}

TEST(Collation, GermanOrderPutsUmlautsAfterTheirBaseLetter) {
    // Code page 850: Ä 0x8E, ä 0x84, Ö 0x99, ö 0x94, Ü 0x9A, ü 0x81, ß 0xE1, é 0x82.
    std::vector<std::string> words = {"\x8E", "B", "A", "\x84", "b", "a", "\x99", "P", "O", "\x94", "o", "p",
                                      "\x9A", "U", "V", "\x81", "u", "v", "\xE1", "s", "t", "\x82", "z", "Z"};
    std::vector<std::string> expected = {"A", "\x8E", "B", "O",    "\x99", "P", "U",    "\x9A",
                                         "V", "Z",    "a", "\x84", "b",    "o", "\x94", "p",
                                         "s", "\xE1", "t", "u",    "\x81", "v", "z",    "\x82"};
    EXPECT_EQ(sorted(words, Collation::German), expected);
}

TEST(Collation, ByteOrderIsPlainUnsignedOrder) {
    std::vector<std::string> words = {"\x8E", "B", "A", "\x84", "a", "\xE1", "s", "t"};
    std::vector<std::string> expected = {"A", "B", "a", "s", "t", "\x84", "\x8E", "\xE1"};
    EXPECT_EQ(sorted(words, Collation::Bytes), expected);
}

TEST(Collation, WordsCompareByTheirFirstDifference) {
    const CollationTable& german = collationTable(Collation::German);
    struct Case {
        const char* a;
        const char* b;
        int sign;
    };
    const Case cases[] = {
        {"M\x81ller", "Muller", 1},   // Müller after Muller
        {"M\x81ller", "Mvller", -1},  // but before Mv...
        {"Stra\xE1"
         "e",
         "Strase", 1},  // Straße after Strase
        {"Stra\xE1"
         "e",
         "Strate", -1},
        {"\x8E"
         "pfel",
         "Apfel", 1},
        {"\x8E"
         "pfel",
         "Bpfel", -1},
        {"abc", "abc", 0},
        {"ab", "abc", -1},  // a shorter text first, when equal as far as it goes
    };
    for (const Case& c : cases) {
        int r = german.compare(std::string_view(c.a), std::string_view(c.b));
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
    }
}

TEST(Collation, LongKeysAreDecidedByTheirFirstDifferenceWhereverItLies) {
    // Keys longer than a machine word, differing first at each position in turn, by a pair of
    // bytes whose weights order them against their byte values (Ä after A, before B), and with a
    // later difference pointing the other way.
    for (Collation c : {Collation::German, Collation::Bytes}) {
        const CollationTable& table = collationTable(c);
        for (size_t length : {1u, 7u, 8u, 9u, 16u, 20u}) {
            for (size_t at = 0; at < length; ++at) {
                std::string low(length, 'M'), high(length, 'M');
                low[at] = 'B';
                high[at] = '\x8E';  // Ä: after B in bytes, before it in the German order
                if (at + 1 < length)
                    low[length - 1] = 'Z';
                int expected = c == Collation::German ? -1 : 1;
                int r = table.compare(high.data(), low.data(), length);
                EXPECT_EQ((r > 0) - (r < 0), expected) << "length " << length << " difference at " << at;
                r = table.compare(low.data(), high.data(), length);
                EXPECT_EQ((r > 0) - (r < 0), -expected) << "length " << length << " difference at " << at;
                EXPECT_EQ(table.compare(low.data(), low.data(), length), 0);
            }
        }
    }
}

TEST(Collation, WeightsArePermutations) {
    for (Collation c : {Collation::German, Collation::Bytes}) {
        const CollationTable& table = collationTable(c);
        std::set<int> weights;
        for (int b = 0; b < 256; ++b) {
            weights.insert(table.weight(uint8_t(b)));
            EXPECT_EQ(table.byteOf(table.weight(uint8_t(b))), b);
        }
        EXPECT_EQ(weights.size(), 256u);
        for (int b = 1; b < 128; ++b)  // ASCII keeps its order in both
            EXPECT_LT(table.weight(uint8_t(b - 1)), table.weight(uint8_t(b)));
    }
}

}  // namespace
}  // namespace host::db
