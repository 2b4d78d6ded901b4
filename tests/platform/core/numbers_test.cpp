/*
 * Checks how numbers turn into text and back, how they round, and how arithmetic picks the
 * decimals of a result. Most tests walk a table of cases and print the input on failure, so a new
 * edge case is one more row. A Number carries its value together with its decimals, and both
 * matter to the text it gives. Division and the default notation also read process-wide settings,
 * so the tests that change those reset them at both ends.
 */
#include "platform/core/numbers.h"

#include <gtest/gtest.h>

#include <cmath>

namespace host {
namespace {

// The whole part gets ten places, and decimals add their own places and the point: {5, 2} gives 10
// + 1 + 2 = 13 characters. The minus needs one of the ten, so 1234567890 fits while -1234567890
// turns to stars. A value that rounds to zero, such as -0.4, shows no minus.
TEST(Numbers, DefaultConversionIsWidthTenPlusDecimals) {
    struct Case {
        Number number;
        const char* text;
    } cases[] = {
        {{5, 0}, "         5"},           {{5, 2}, "         5.00"},          {{-5, 0}, "        -5"},
        {{12.7, 0}, "        13"},        {{12.5, 0}, "        13"},          {{-12.5, 0}, "       -13"},
        {{1234567890, 0}, "1234567890"},  {{12345678901.0, 0}, "**********"}, {{-123456789, 0}, "-123456789"},
        {{-1234567890, 0}, "**********"}, {{9999999.99, 2}, "   9999999.99"}, {{-0.4, 0}, "         0"},
        {{0.125, 2}, "         0.13"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(str(c.number), c.text) << c.number.value << " dec " << c.number.decimals;
}

// Here the width is the total, with point and sign included: 3.14159 with two decimals needs four
// places, and at three it becomes stars instead of losing a decimal. Width 0 gives an empty text.
// 1e20 lies beyond the range of a 64-bit integer and must still print all its digits.
TEST(Numbers, StrWithWidthAndDecimals) {
    struct Case {
        double value;
        int width, decimals;
        const char* text;
    } cases[] = {
        {42, 5, 0, "   42"},
        {42, 2, 0, "42"},
        {420, 2, 0, "**"},
        {3.14159, 6, 2, "  3.14"},
        {3.14159, 4, 2, "3.14"},
        {3.14159, 3, 2, "***"},
        {7, 0, 0, ""},
        {-1.5, 5, 1, " -1.5"},
        {1e20, 25, 0, "    100000000000000000000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(str(c.value, c.width, c.decimals), c.text) << c.value;
}

// 1.005 is stored as a double slightly below 1.005, so rounding the binary value would give 1.00.
// The decimal value as written decides instead, while 1.004999 still rounds down. The comparison
// is exact, so the result must be the very double that the literal gives.
TEST(Numbers, RoundsHalfAwayFromZeroOnTheDecimalValue) {
    struct Case {
        double value;
        int decimals;
        double rounded;
    } cases[] = {
        {1.005, 2, 1.01},  {2.675, 2, 2.68}, {-2.675, 2, -2.68},  {0.5, 0, 1},
        {-0.5, 0, -1},     {1.5, 0, 2},      {2.5, 0, 3},         {0.045, 2, 0.05},
        {1.004999, 2, 1},  {99.995, 2, 100}, {0.1 + 0.2, 1, 0.3}, {1234567.89 * 1000, 2, 1234567890},
        {123.456, 0, 123},
    };
    for (const auto& c : cases)
        EXPECT_EQ(roundHalfAway(c.value, c.decimals), c.rounded) << c.value;
    EXPECT_EQ(fixed(1.005, 2), "1.01");
    EXPECT_EQ(fixed(99.995, 2), "100.00");
    // The sign goes when no digit other than zero is left after rounding.
    EXPECT_EQ(fixed(-0.001, 2), "0.00");
}

// Whole numbers below 10^15 take a way of their own, those above the general one: both give every
// digit, and the decimals asked for as zeros.
TEST(Numbers, WholeNumbersKeepEveryDigit) {
    // The rows lie on both sides of the limit: 999999999999999 is the last whole number below it,
    // 1e15 the first one past it.
    struct Case {
        double value;
        int decimals;
        const char* text;
    } cases[] = {
        {0, 0, "0"},
        {-0.0, 2, "0.00"},
        {7, 15, "7.000000000000000"},
        {-42, 1, "-42.0"},
        {999999999999999, 0, "999999999999999"},
        {999999999999999, 3, "999999999999999.000"},
        {-123456789012345, 2, "-123456789012345.00"},
        {1e15, 0, "1000000000000000"},
        {1e15 + 2, 1, "1000000000000002.0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fixed(c.value, c.decimals), c.text) << c.value << " dec " << c.decimals;
}

// Reading skips leading blanks, takes a sign, digits and one point, and stops at the first
// character that does not fit. The decimals are the digits read after the point, so "12.50x" gives
// 12.5 with 2. Without a leading number the result is 0 with no decimals.
TEST(Numbers, ValReadsTheNumberAtTheStart) {
    struct Case {
        const char* text;
        double value;
        int decimals;
    } cases[] = {
        {"123", 123, 0}, {"  12.50x", 12.5, 2}, {"-7", -7, 0},  {"+7", 7, 0}, {"abc", 0, 0},
        {"", 0, 0},      {"1.2.3", 1.2, 1},     {".5", 0.5, 1}, {"-", 0, 0},  {"12 34", 12, 0},
        {"1,5", 1, 0},   {"-0", 0, 0},          {"007", 7, 0},
    };
    for (const auto& c : cases) {
        Number n = val(c.text);
        EXPECT_EQ(n.value, c.value) << c.text;
        EXPECT_EQ(n.decimals, c.decimals) << c.text;
    }
    // EXPECT_EQ holds -0.0 and 0.0 for equal, so the sign needs a check of its own.
    EXPECT_FALSE(std::signbit(val("-0").value));
}

TEST(Numbers, ArithmeticKeepsTheLargerDecimalsAndDivisionTheSetting) {
    settings::reset();
    Number price{12.34, 2}, quantity{1000, 0};
    Number product = multiply(price, quantity);
    // The product takes the larger count of decimals, 2, and not a sum of both.
    EXPECT_EQ(product.decimals, 2);
    EXPECT_EQ(str(product), "     12340.00");
    EXPECT_EQ(add(Number{1, 0}, Number{0.125, 3}).decimals, 3);
    EXPECT_EQ(subtract(Number{1, 1}, Number{2, 0}).decimals, 1);
    EXPECT_EQ(divide(Number{1, 0}, Number{3, 0}).decimals, 2);
    settings::setDecimals(4);
    EXPECT_EQ(divide(Number{1, 0}, Number{3, 0}).decimals, 4);
    // A zero divisor gives 0, where plain floating-point division would give infinity.
    EXPECT_EQ(divide(Number{1, 0}, Number{0, 0}).value, 0);
    settings::reset();
}

TEST(Numbers, NotationIsAnArgumentWithAProcessDefault) {
    settings::reset();
    EXPECT_EQ(formatNumber(1234567.891, 2, Notation::German), "1.234.567,89");
    EXPECT_EQ(formatNumber(1234567.891, 2, Notation::English), "1,234,567.89");
    EXPECT_EQ(formatNumber(-1234.5, 0, Notation::English), "-1,235");
    EXPECT_EQ(formatNumber(999, 0, Notation::German), "999");
    // The last argument turns off only the grouping; the decimal comma stays.
    EXPECT_EQ(formatNumber(1000, 1, Notation::German, false), "1000,0");
    EXPECT_EQ(formatNumber(1234.5, 2), "1.234,50");
    settings::setNotation(Notation::English);
    EXPECT_EQ(formatNumber(1234.5, 2), "1,234.50");
    settings::reset();
}

// The expected values follow (k - 1) * 100 / (n - 1) with the fraction dropped: 5 of 10 gives 400
// / 9 = 44, and 999 of 1000 stays at 99. With n of 0 or 1 there is no range to divide by and the
// answer is 0. A k past n stays at 100, and atEnd gives 100 even for an empty range.
TEST(Numbers, PercentPosition) {
    struct Case {
        int64_t k, n;
        bool atEnd;
        int percent;
    } cases[] = {
        {1, 1, false, 0},     {1, 0, false, 0},  {1, 10, false, 0},   {10, 10, false, 100},
        {5, 10, false, 44},   {2, 3, false, 50}, {7, 1000, false, 0}, {999, 1000, false, 99},
        {11, 10, false, 100}, {0, 10, false, 0}, {3, 10, true, 100},  {1, 0, true, 100},
    };
    for (const auto& c : cases)
        EXPECT_EQ(percentPosition(c.k, c.n, c.atEnd), c.percent) << c.k << "/" << c.n;
}

}  // namespace
}  // namespace host
