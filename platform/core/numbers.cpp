#include "platform/core/numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace host {

namespace {

constexpr int kMaxDecimals = 15;

int clampDecimals(int decimals) {
    return std::clamp(decimals, 0, kMaxDecimals);
}

// The digits of |value| rounded half away from zero to `decimals` places, as an integer part and
// a fraction part ("1234", "50"). Works on the 15 significant digits of the value so that the
// decimal number the user wrote is what gets rounded.
void roundedDigits(double value, int decimals, std::string& integerPart, std::string& fraction) {
    double magnitude = std::fabs(value);
    if (!std::isfinite(magnitude)) {
        integerPart = "*";
        fraction.clear();
        return;
    }
    if (magnitude < 1e15 && magnitude == std::floor(magnitude)) {
        // A whole number below 10^15 has at most 15 digits, all exact, and nothing to round: the
        // digits the general way below gives, without the C library's float formatting, whose code
        // a fresh process would otherwise run first here (a table's first commit of a number).
        char buffer[16];
        integerPart.assign(buffer, std::to_chars(buffer, buffer + sizeof buffer, uint64_t(magnitude)).ptr);
        fraction.assign(decimals, '0');
        return;
    }
    if (magnitude >= 1e15) {
        // No fraction digits are trustworthy at this size; the integer digits are exact.
        char buffer[400];
        std::snprintf(buffer, sizeof buffer, "%.0f", magnitude);
        integerPart = buffer;
        fraction.assign(decimals, '0');
        return;
    }
    // d.dddddddddddddde±XX: 15 significant digits and the exponent.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.14e", magnitude);
    std::string mantissa;
    for (const char* p = buffer; *p && *p != 'e'; ++p)
        if (*p != '.')
            mantissa += *p;
    int exponent = std::atoi(std::strchr(buffer, 'e') + 1);

    // Place the digits: digit k of the mantissa has the decimal weight 10^(exponent - k).
    // Build the full digit string from 10^max(exponent, 0) down to 10^-(decimals + 1)...
    int highest = std::max(exponent, 0);
    int lowest = -(decimals);
    std::string digits;  // weights highest .. lowest, then one guard digit
    for (int w = highest; w >= lowest - 1; --w) {
        int k = exponent - w;
        digits += (k >= 0 && k < int(mantissa.size())) ? mantissa[k] : '0';
    }
    // ...and whether anything beyond the guard digit is non-zero does not matter for half away
    // from zero: only the guard digit decides (>= 5 rounds up).
    bool roundUp = digits.back() >= '5';
    digits.pop_back();
    if (roundUp) {
        int i = int(digits.size()) - 1;
        while (i >= 0 && digits[i] == '9')
            digits[i--] = '0';
        if (i >= 0)
            ++digits[i];
        else
            digits.insert(digits.begin(), '1');
    }
    std::size_t intLength = digits.size() - std::size_t(decimals);
    integerPart = digits.substr(0, intLength);
    fraction = digits.substr(intLength);
    std::size_t firstNonZero = integerPart.find_first_not_of('0');
    integerPart = firstNonZero == std::string::npos ? "0" : integerPart.substr(firstNonZero);
}

bool isZero(const std::string& integerPart, const std::string& fraction) {
    return integerPart == "0" && fraction.find_first_not_of('0') == std::string::npos;
}

}  // namespace

int truncToInt(double value) {
    if (std::isnan(value))
        return 0;
    if (value >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (value <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(value);
}

double roundHalfAway(double value, int decimals) {
    return std::strtod(fixed(value, decimals).c_str(), nullptr);
}

std::string fixed(double value, int decimals) {
    decimals = clampDecimals(decimals);
    std::string integerPart, fraction;
    roundedDigits(value, decimals, integerPart, fraction);
    std::string out;
    if (value < 0 && !isZero(integerPart, fraction))
        out += '-';
    out += integerPart;
    if (decimals > 0)
        out += '.' + fraction;
    return out;
}

std::string str(double value, int width, int decimals) {
    if (width <= 0)
        return {};
    std::string text = fixed(value, decimals);
    if (int(text.size()) > width || text.find('*') != std::string::npos)
        return std::string(std::size_t(width), '*');
    return std::string(std::size_t(width) - text.size(), ' ') + text;
}

int defaultWidth(int decimals) {
    decimals = clampDecimals(decimals);
    return kDefaultNumberWidth + (decimals > 0 ? decimals + 1 : 0);
}

std::string str(const Number& number) {
    return str(number.value, defaultWidth(number.decimals), number.decimals);
}

std::string str(double value) {
    return str(Number{value, 0});
}

Number val(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    std::string number;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        number += text[i++];
    bool point = false;
    int decimals = 0;
    bool anyDigit = false;
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (c >= '0' && c <= '9') {
            number += c;
            anyDigit = true;
            if (point)
                ++decimals;
        } else if (c == '.' && !point) {
            number += c;
            point = true;
        } else {
            break;
        }
    }
    if (!anyDigit)
        return Number{0, 0};
    double value = std::strtod(number.c_str(), nullptr);
    if (value == 0)
        value = 0;  // no minus zero from "-0"
    return Number{value, decimals};
}

int arithmeticDecimals(const Number& a, const Number& b) {
    return std::max(a.decimals, b.decimals);
}

int divisionDecimals() {
    return settings::decimals();
}

Number add(const Number& a, const Number& b) {
    return Number{a.value + b.value, arithmeticDecimals(a, b)};
}

Number subtract(const Number& a, const Number& b) {
    return Number{a.value - b.value, arithmeticDecimals(a, b)};
}

Number multiply(const Number& a, const Number& b) {
    return Number{a.value * b.value, arithmeticDecimals(a, b)};
}

Number divide(const Number& a, const Number& b) {
    if (b.value == 0)
        return Number{0, divisionDecimals()};
    return Number{a.value / b.value, divisionDecimals()};
}

int percentPosition(int64_t k, int64_t n, bool atEnd) {
    if (atEnd)
        return 100;
    if (n <= 1)
        return 0;
    // Whole-number arithmetic: no rounding of a double can lift 99.999... to 100.
    int64_t percent = 100 * (k - 1) / (n - 1);
    return int(std::clamp<int64_t>(percent, 0, 100));
}

std::string formatNumber(double value, int decimals, Notation notation, bool groupThousands) {
    decimals = clampDecimals(decimals);
    std::string integerPart, fraction;
    roundedDigits(value, decimals, integerPart, fraction);
    const char group = notation == Notation::German ? '.' : ',';
    const char point = notation == Notation::German ? ',' : '.';
    std::string out;
    if (value < 0 && !isZero(integerPart, fraction))
        out += '-';
    for (std::size_t i = 0; i < integerPart.size(); ++i) {
        std::size_t left = integerPart.size() - i;
        out += integerPart[i];
        if (groupThousands && left > 1 && (left - 1) % 3 == 0)
            out += group;
    }
    if (decimals > 0)
        out += point + fraction;
    return out;
}

std::string formatNumber(double value, int decimals, bool groupThousands) {
    return formatNumber(value, decimals, settings::notation(), groupThousands);
}

}  // namespace host
