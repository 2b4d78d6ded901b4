#pragma once
// Numbers as the runtime writes and reads them.
//
// Rounding is half away from zero on the decimal value a number stands for, not on its binary
// approximation: 1.005 rounds to 1.01 and 2.675 to 2.68, as a user reading the digits expects.
// Numbers are taken at 15 significant digits first (all a double holds for sure), then rounded.
//
// The default conversion to text (the runtime's Str without width) is 10 characters for the
// integer part, sign included, plus "." and the decimals when the number has decimals: 5 gives
// "         5", 5 with 2 decimals "         5.00". A number too wide for its width gives "*"
// over the whole width.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/settings.h"
#include "platform/core/value.h"

namespace host {

inline constexpr int kDefaultNumberWidth = 10;

// The whole part of a number as an int (truncated toward zero), held to the int range; NaN is 0.
// For counts, positions and widths that arrive as runtime numbers.
int truncToInt(double value);

// Rounded half away from zero to the given decimals (0 to 15; others are taken as the nearest).
double roundHalfAway(double value, int decimals);

// The number in plain digits with the given decimals, rounded, no width, no leading blanks,
// "-" before negative numbers, "." before the decimals: "-1234.50". Minus zero gives "0".
std::string fixed(double value, int decimals);

// The runtime's STR(value, width, decimals): fixed() right-aligned in width; "*" × width when it
// does not fit. A width of 0 or less gives "".
std::string str(double value, int width, int decimals = 0);

// The default width of a number with these decimals: 10, plus decimals + 1 when decimals > 0.
int defaultWidth(int decimals);

// The default conversion: str(value, defaultWidth(decimals), decimals). With a plain double the
// number has no decimals; give a Number to keep them: str(Number{price, 2}).
std::string str(const Number& number);
std::string str(double value);

// The runtime's VAL: the number at the start of the text: leading blanks, an optional sign,
// digits with at most one "."; the first other character ends it. No number gives 0. The result
// keeps as decimals the count of digits after the ".": "12.50x" → {12.5, 2}.
Number val(std::string_view text);

// Decimals of a sum, difference or product: the larger of the operands'. Of a quotient: the
// decimals setting.
int arithmeticDecimals(const Number& a, const Number& b);
int divisionDecimals();

Number add(const Number& a, const Number& b);
Number subtract(const Number& a, const Number& b);
Number multiply(const Number& a, const Number& b);
// Division by zero answers 0, as the runtime's error-free default (no exception).
Number divide(const Number& a, const Number& b);

// A record's relative position in per cent: position k (1-based key number in the controlling
// order, or record number without one) of n records is Int(100 × (k − 1) / (n − 1)), held to
// 0..100; 0 when n ≤ 1; 100 at the end position (past the last record).
int percentPosition(int64_t k, int64_t n, bool atEnd = false);

// The number with the given decimals in a notation, thousands grouped when asked:
// formatNumber(1234567.891, 2, Notation::German) = "1.234.567,89";
// formatNumber(1234567.891, 2, Notation::English) = "1,234,567.89".
// No width and no leading blanks; "-" before negative numbers.
std::string formatNumber(double value, int decimals, Notation notation, bool groupThousands = true);
// In the process notation (settings::notation()).
std::string formatNumber(double value, int decimals, bool groupThousands = true);

}  // namespace host
