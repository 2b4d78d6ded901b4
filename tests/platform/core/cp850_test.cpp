/*
 * Checks the conversion between UTF-8 and the one-byte code page 850, both by the _cp literal and
 * at run time, and the case mapping done on the converted bytes.
 */
#include "platform/core/cp850.h"

#include <gtest/gtest.h>

#include "platform/core/literal.h"

namespace host {
namespace {

TEST(Cp850, LiteralConvertsWhileCompiling) {
    // The ü is two bytes in UTF-8 but the single byte 0x81 here, put back at index 3, after "ung".
    EXPECT_EQ("ungültiges Datum"_cp, "ungltiges Datum"_cp.insert(3, 1, '\x81'));
    EXPECT_EQ("ÄÖÜäöüß"_cp, std::string("\x8E\x99\x9A\x84\x94\x81\xE1"));
    EXPECT_EQ(""_cp, std::string());
}

TEST(Cp850, RoundTripsEveryByteThroughUtf8) {
    std::string all;
    // For each byte to come back, no two may share a character in UTF-8.
    for (int b = 1; b < 256; ++b)
        all += char(b);
    EXPECT_EQ(cp850::fromUtf8(cp850::toUtf8(all)), all);
}

TEST(Cp850, UnmappableAndMalformedBecomeQuestionMarks) {
    // A four-byte character gives one question mark, not four. "\xFF" "A" is split because the
    // escape would otherwise take the A as another hex digit.
    struct Case {
        std::string utf8;
        std::string expected;
    } cases[] = {
        {"a€b", "a?b"},              // euro sign is not in the code page
        {"x\xC3", "x?"},             // truncated sequence
        {"\xFF" "A", "?A"},          // invalid lead byte
        {"\xC3\x41", "?A"},          // lead byte without continuation
        {"😀", "?"},                 // outside the basic plane
    };
    for (const auto& c : cases)
        EXPECT_EQ(cp850::fromUtf8(c.utf8), c.expected) << c.utf8;
}

TEST(Cp850, CaseMappingCoversUmlautsAndLeavesSharpS) {
    EXPECT_EQ(cp850::upper("straße äöü éà"_cp), "STRAßE ÄÖÜ ÉÀ"_cp);
    EXPECT_EQ(cp850::lower("ÄÖÜ ÉÀ XY"_cp), "äöü éà xy"_cp);
    EXPECT_TRUE(cp850::isAlpha(0x84));
    EXPECT_FALSE(cp850::isAlpha('1'));
}

}  // namespace
}  // namespace host
