#include "platform/db/field_codec.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <iterator>

#include "platform/core/dates.h"
#include "platform/core/numbers.h"
#include "platform/db/db_error.h"

namespace host::db {

namespace {

// Powers of ten a double holds exactly.
constexpr double kExactPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

using Wide = unsigned __int128;

// "00" "01" ... "99".
constexpr std::array<char, 200> kDigitPairArray = [] {
    std::array<char, 200> p{};
    for (int i = 0; i < 100; ++i) {
        p[size_t(2 * i)] = char('0' + i / 10);
        p[size_t(2 * i + 1)] = char('0' + i % 10);
    }
    return p;
}();
constexpr const char* kDigitPairs = kDigitPairArray.data();

// 10^k for k = 0..19 as 128-bit integers: a 53-bit mantissa times 10^19 stays below 2^117.
constexpr std::array<Wide, 20> kPowersOfTen = [] {
    std::array<Wide, 20> p{};
    p[0] = 1;
    for (size_t i = 1; i < p.size(); ++i)
        p[i] = p[i - 1] * 10;
    return p;
}();

// The 15 significant digits of x (1e-5 <= x < 1e15) rounded to nearest, ties to even, from the
// exact binary value, as the C library's "%.14e" prints them, and the decimal exponent of the first.
// Integer arithmetic on the exact value replaces formatting the double as text.
void significantDigits(double x, uint64_t& digits, int& exponent) {
    // The double's own fields: x = mantissa * 2^(binaryExponent - 53), a normal number in this range.
    uint64_t bits = std::bit_cast<uint64_t>(x);
    int binaryExponent = int(bits >> 52) - 1022;
    uint64_t mantissa = (bits & ((uint64_t(1) << 52) - 1)) | (uint64_t(1) << 52);
    int shift = 53 - binaryExponent;  // 3..69 in this range
    constexpr uint64_t kLow = 100000000000000, kHigh = 1000000000000000;
    // log10(2) times the binary exponent, in integers (78913 / 2^18, floored by the shift): the
    // decimal exponent or one below it.
    int e = std::clamp(((binaryExponent - 1) * 78913) >> 18, -5, 14);
    for (;;) {
        Wide product = mantissa * kPowersOfTen[size_t(14 - e)];
        Wide q = product >> shift;
        // The estimate may miss by one: the exact value decides the place.
        if (q < kLow) {
            --e;
            continue;
        }
        if (q >= kHigh) {
            ++e;
            continue;
        }
        Wide rest = product - (q << shift);
        Wide half = Wide(1) << (shift - 1);
        if (rest > half || (rest == half && (q & 1) != 0))
            ++q;
        // Rounding up to the next power of ten gives its first digit.
        if (q == kHigh) {
            digits = kLow;
            exponent = e + 1;
        } else {
            digits = uint64_t(q);
            exponent = e;
        }
        return;
    }
}

// The number as the runtime's STR(value, width, decimals) writes it, right-aligned in the width
// (at most 64): the 15 significant digits rounded half away from zero at the decimals. Answers
// false when the value is outside the range worked here (the caller takes the general way). A
// number that does not fit the width is asterisks, as STR writes it.
bool encodeNumberDirectly(double value, int width, int decimals, char* out) {
    double x = std::fabs(value);
    if (!(x < 1e15) || (x != 0 && x < 1e-5) || decimals < 0 || decimals > 15 || width < 0 || width > 64)
        return false;
    char mantissa[15];
    int e = 0;
    if (x == 0) {
        std::memset(mantissa, '0', sizeof mantissa);
    } else {
        uint64_t q;
        significantDigits(x, q, e);
        // Two halves of 32 bits, whose digits the processor works out side by side, two at a time.
        uint32_t high = uint32_t(q / 100000000), low = uint32_t(q % 100000000);
        for (int i = 13; i >= 7; i -= 2, low /= 100)
            std::memcpy(mantissa + i, kDigitPairs + 2 * (low % 100), 2);
        for (int i = 5; i >= 1; i -= 2, high /= 100)
            std::memcpy(mantissa + i, kDigitPairs + 2 * (high % 100), 2);
        mantissa[0] = char('0' + high);
    }
    // Digits of weights 10^max(e, 0) down to 10^-decimals, then the guard digit that rounds.
    char digits[64];
    int n = 0;
    int highest = std::max(e, 0);
    for (int w = highest; w >= -decimals - 1; --w) {
        int k = e - w;
        digits[n++] = k >= 0 && k < 15 ? mantissa[k] : '0';
    }
    bool roundUp = digits[--n] >= '5';
    int start = 0;
    if (roundUp) {
        int i = n - 1;
        while (i >= 0 && digits[i] == '9')
            digits[i--] = '0';
        if (i >= 0) {
            ++digits[i];
        } else {
            std::memmove(digits + 1, digits, size_t(n));
            digits[0] = '1';
            ++n;
        }
    }
    int intLength = n - decimals;
    while (start < intLength - 1 && digits[start] == '0')
        ++start;
    bool zero = true;
    for (int i = start; i < n && zero; ++i)
        zero = digits[i] == '0';
    int length = (value < 0 && !zero ? 1 : 0) + (intLength - start) + (decimals > 0 ? decimals + 1 : 0);
    if (length > width) {
        std::memset(out, '*', size_t(width));
        return true;
    }
    char* p = out;
    std::memset(p, ' ', size_t(width - length));
    p += width - length;
    if (value < 0 && !zero)
        *p++ = '-';
    std::memcpy(p, digits + start, size_t(intLength - start));
    p += intLength - start;
    if (decimals > 0) {
        *p++ = '.';
        std::memcpy(p, digits + intLength, size_t(decimals));
    }
    return true;
}

// Copies n bytes over out; answers whether any of them differed.
bool putBytes(char* out, const char* from, size_t n) {
    if (std::memcmp(out, from, n) == 0)
        return false;
    std::memcpy(out, from, n);
    return true;
}

// Writes the value as n digits (leading zeros), n at most 4.
void putDigits(char* out, int value, int n) {
    for (int i = n - 1; i >= 0; --i, value /= 10)
        out[i] = char('0' + value % 10);
}

}  // namespace

double decodeNumber(std::string_view text) {
    // The runtime's VAL, without the detour through text and strtod for the numbers fields hold: a
    // whole mantissa below 2^53 divided by an exact power of ten rounds once, exactly as strtod
    // rounds the decimal text. Anything longer takes the general way.
    size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    constexpr uint64_t kLimit = (uint64_t(1) << 53) / 10;
    uint64_t mantissa = 0;
    // The digits from i on into the mantissa; false past the exact range.
    auto digits = [&](size_t& count) {
        for (; i < text.size(); ++i, ++count) {
            unsigned digit = unsigned(uint8_t(text[i])) - '0';
            if (digit > 9)
                break;
            if (mantissa >= kLimit)
                return false;
            mantissa = mantissa * 10 + digit;
        }
        return true;
    };
    size_t whole = 0, decimals = 0;
    if (!digits(whole))
        return val(text).value;
    if (i < text.size() && text[i] == '.') {
        ++i;
        if (!digits(decimals))
            return val(text).value;
    }
    if (decimals >= std::size(kExactPowers))
        return val(text).value;
    if (mantissa == 0)
        return 0;  // no minus zero from "-0"
    double value = double(mantissa) / kExactPowers[decimals];
    return negative ? -value : value;
}

Date decodeDate(std::string_view bytes) {
    // Straight from the bytes, the eight of them as one word: every one a digit (its high half 3,
    // and no carry out of its low half when 6 is added), then their values weighed in pairs. A walk
    // reads a date for every record it passes.
    if (bytes.size() != 8)
        return Date{};
    uint64_t word;
    std::memcpy(&word, bytes.data(), sizeof word);
    if constexpr (std::endian::native == std::endian::big)
        word = __builtin_bswap64(word);
    constexpr uint64_t kHigh = 0xF0F0F0F0F0F0F0F0, kZeros = 0x3030303030303030, kSixes = 0x0606060606060606;
    if ((word & kHigh) != kZeros || ((word + kSixes) & kHigh) != kZeros)
        return Date{};
    uint64_t digits = word - kZeros;
    // Byte i is the digit i places from the left; each 16-bit lane becomes the two digits' value.
    uint64_t pairs = (digits * 10 + (digits >> 8)) & 0x00FF00FF00FF00FF;
    int year = int(pairs & 0xFF) * 100 + int(pairs >> 16 & 0xFF);
    return makeDate(year, int(pairs >> 32 & 0xFF), int(pairs >> 48 & 0xFF));
}

Value decodeField(const Field& field, std::string_view bytes) {
    switch (field.type) {
        case 'N':
            return Number{decodeNumber(bytes), int(field.decimals)};
        case 'D':
            return decodeDate(bytes);
        case 'L':
            return !bytes.empty() &&
                   (bytes[0] == 'T' || bytes[0] == 't' || bytes[0] == 'Y' || bytes[0] == 'y');
        case 'M':
            return std::string();
        default:
            return field.codePage ? field.codePage->to850(bytes) : std::string(bytes);
    }
}

std::string emptyField(const Field& field) {
    return std::string(field.width, field.binary ? '\0' : ' ');
}

size_t firstUnheld(const Field& field, std::string_view text) {
    if (!field.codePage)
        return std::string_view::npos;
    for (size_t i = 0; i < text.size(); ++i)
        if (!field.codePage->holds(uint8_t(text[i])))
            return i;
    return std::string_view::npos;
}

namespace {

// A character the table's code page lacks would be stored as the one it is paired with: the record
// would read back as typed here and as another character in every other tool. The system's code for
// a character no encoding can hold tells the refusal from a value of another type.
void refuseUnheld(const Field& field, std::string_view text) {
    if (size_t at = firstUnheld(field, text); at != std::string_view::npos)
        fail("character '" + std::string(1, text[at]) + "' cannot be stored in field " + field.name +
                 ": the table's code page " + std::to_string(field.codePage->number()) +
                 " has no such character",
             {}, gen::kDataType, EILSEQ);
}

}  // namespace

bool encodeFieldInto(const Field& field, const Value& value, char* out) {
    auto typeError = [&]() {
        fail("data type error: field " + field.name + " of type " + std::string(1, field.type) +
                 " cannot take a value of type " + std::string(1, value.typeLetter()),
             {}, gen::kDataType);
    };
    switch (field.type) {
        case 'N': {
            if (!value.isNumber())
                typeError();
            char direct[64];
            std::string general;
            const char* text = direct;
            if (!encodeNumberDirectly(value.number(), int(field.width), int(field.decimals), direct)) {
                general = str(value.number(), int(field.width), int(field.decimals));
                general.resize(field.width, ' ');
                text = general.data();
            }
            if (std::memchr(text, '*', field.width) != nullptr)
                fail("number too wide for field " + field.name + ": " +
                         fixed(value.number(), int(field.decimals)),
                     {}, gen::kDataWidth);
            return putBytes(out, text, field.width);
        }
        case 'D': {
            if (!value.isDate())
                typeError();
            char text[8];
            if (value.date().isEmpty()) {
                std::memset(text, ' ', sizeof text);
            } else {
                YearMonthDay ymd = toYearMonthDay(value.date());
                putDigits(text, ymd.year, 4);
                putDigits(text + 4, ymd.month, 2);
                putDigits(text + 6, ymd.day, 2);
            }
            return putBytes(out, text, std::min<size_t>(field.width, sizeof text));
        }
        case 'L':
            if (!value.isLogical())
                typeError();
            return putBytes(out, value.logical() ? "T" : "F", 1);
        case 'M':
            fail("memo field " + field.name + " cannot be written", {}, gen::kUnsupported);
        default: {
            if (!value.isText())
                typeError();
            std::string_view text = value.text();
            size_t n = std::min<size_t>(text.size(), field.width);
            std::string converted;
            if (field.codePage) {
                refuseUnheld(field, text.substr(0, n));
                converted.assign(text.substr(0, n));
                field.codePage->from850(converted);
                text = converted;
            }
            bool changed = putBytes(out, text.data(), n);
            // The padding is blanks already when its first byte is one and each equals the next.
            size_t pad = field.width - n;
            if (pad == 0 || (out[n] == ' ' && std::memcmp(out + n, out + n + 1, pad - 1) == 0))
                return changed;
            std::memset(out + n, ' ', pad);
            return true;
        }
    }
}

std::string encodeField(const Field& field, const Value& value) {
    std::string bytes = emptyField(field);
    encodeFieldInto(field, value, bytes.data());
    return bytes;
}

int fieldTypeCode(char type) {
    switch (type) {
        case 'N':
            return 4;
        case 'L':
            return 8;
        case 'D':
            return 16;
        default:
            return 1;
    }
}

}  // namespace host::db
