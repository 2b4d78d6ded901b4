#include "platform/core/dates.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/core/settings.h"

namespace host {

namespace {

bool isLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

// Julian day numbers of the smallest and the largest date we accept, 0001-01-01 and 9999-12-31,
// and of the first of March of the year 0 before them.
constexpr int32_t kFirstJulian = 1721426;
constexpr int32_t kLastJulian = 5373484;
constexpr int32_t kMarchOfYearZero = 1721120;

// The parts of a date format: which fields in which order, and the width of the year.
struct FormatField {
    char letter;  // 'd', 'm' or 'y'
    std::size_t pos;
    std::size_t width;
};

std::vector<FormatField> formatFields(std::string_view format) {
    std::vector<FormatField> fields;
    for (std::size_t i = 0; i < format.size();) {
        char c = char(format[i] | 0x20);
        if (c != 'd' && c != 'm' && c != 'y') {
            ++i;
            continue;
        }
        std::size_t n = 1;
        while (i + n < format.size() && char(format[i + n] | 0x20) == c)
            ++n;
        fields.push_back({c, i, n});
        i += n;
    }
    return fields;
}

void appendDigits(std::string& out, int value, std::size_t width) {
    std::string digits = std::to_string(value);
    if (digits.size() < width)
        out.append(width - digits.size(), '0');
    out += digits.substr(digits.size() - std::min(digits.size(), width));
}

}  // namespace

bool isValidDate(int year, int month, int day) {
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
           day <= daysInMonth(year, month);
}

Date makeDate(int year, int month, int day) {
    if (!isValidDate(year, month, day))
        return Date{};
    // Gregorian calendar to Julian day number (Fliegel and Van Flandern).
    int a = (14 - month) / 12;
    int y = year + 4800 - a;
    int m = month + 12 * a - 3;
    return Date{day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045};
}

YearMonthDay toYearMonthDay(Date date) {
    if (date.isEmpty())
        return {};
    if (date.julian >= kFirstJulian && date.julian <= kLastJulian) {
        // Within the calendar's years, by the Euclidean affine functions of Neri and Schneider (a
        // year taken from March on, so that February's length comes last): multiplications and
        // shifts where the general way below divides four times. Dates are read this way per field
        // of every record a program walks through.
        uint32_t n = uint32_t(date.julian - kMarchOfYearZero);
        uint32_t n1 = 4 * n + 3;
        uint32_t century = n1 / 146097;
        uint32_t n2 = n1 % 146097 | 3;
        uint64_t p2 = uint64_t(2939745) * n2;
        uint32_t yearOfCentury = uint32_t(p2 >> 32);
        uint32_t dayOfYear = uint32_t(p2) / 2939745 / 4;
        uint32_t n3 = 2141 * dayOfYear + 197913;
        uint32_t month = n3 >> 16;
        uint32_t day = (n3 & 0xffff) / 2141;
        bool januaryOrFebruary = dayOfYear >= 306;
        return {int(100 * century + yearOfCentury + januaryOrFebruary),
                int(januaryOrFebruary ? month - 12 : month), int(day + 1)};
    }
    int a = date.julian + 32044;
    int b = (4 * a + 3) / 146097;
    int c = a - 146097 * b / 4;
    int d = (4 * c + 3) / 1461;
    int e = c - 1461 * d / 4;
    int m = (5 * e + 2) / 153;
    return {100 * b + d - 4800 + m / 10, m + 3 - 12 * (m / 10), e - (153 * m + 2) / 5 + 1};
}

int dayOfWeek(Date date) {
    if (date.isEmpty())
        return 0;
    // Julian day 0 was a Monday; +1 makes Sunday 0.
    return (date.julian + 1) % 7 + 1;
}

Date addDays(Date date, int days) {
    if (date.isEmpty())
        return date;
    int64_t j = int64_t(date.julian) + days;
    int32_t first = makeDate(1, 1, 1).julian;
    if (j < first || j > kLastJulian)
        return Date{};
    return Date{int32_t(j)};
}

std::string dtos(Date date) {
    if (date.isEmpty())
        return std::string(8, ' ');
    YearMonthDay ymd = toYearMonthDay(date);
    std::string out;
    appendDigits(out, ymd.year, 4);
    appendDigits(out, ymd.month, 2);
    appendDigits(out, ymd.day, 2);
    return out;
}

Date dateFromDtos(std::string_view text) {
    if (text.size() != 8)
        return Date{};
    int parts[3] = {0, 0, 0};
    const std::size_t starts[3] = {0, 4, 6};
    const std::size_t lengths[3] = {4, 2, 2};
    for (int p = 0; p < 3; ++p)
        for (std::size_t i = starts[p]; i < starts[p] + lengths[p]; ++i) {
            if (text[i] < '0' || text[i] > '9')
                return Date{};
            parts[p] = parts[p] * 10 + (text[i] - '0');
        }
    return makeDate(parts[0], parts[1], parts[2]);
}

std::string dateToText(Date date, std::string_view format) {
    YearMonthDay ymd = toYearMonthDay(date);
    std::string out(format);
    for (const FormatField& f : formatFields(format)) {
        std::string part;
        if (date.isEmpty())
            part.assign(f.width, ' ');
        else if (f.letter == 'd')
            appendDigits(part, ymd.day, f.width);
        else if (f.letter == 'm')
            appendDigits(part, ymd.month, f.width);
        else
            appendDigits(part, ymd.year, f.width);
        out.replace(f.pos, f.width, part);
    }
    return out;
}

std::string dateToText(Date date) {
    return dateToText(date, settings::dateFormat());
}

Date textToDate(std::string_view text, std::string_view format, int epoch) {
    int day = 0, month = 0, year = 0;
    int yearDigits = 0;
    std::size_t at = 0;
    for (const FormatField& f : formatFields(format)) {
        while (at < text.size() && (text[at] < '0' || text[at] > '9'))
            ++at;
        // A year is read to four digits even under "yy", so "24.03.2000" reads as 2000.
        std::size_t maxDigits = f.letter == 'y' ? 4 : 2;
        int value = 0, digits = 0;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9' && std::size_t(digits) < maxDigits) {
            value = value * 10 + (text[at] - '0');
            ++digits;
            ++at;
        }
        if (digits == 0)
            return Date{};
        if (f.letter == 'd')
            day = value;
        else if (f.letter == 'm')
            month = value;
        else {
            year = value;
            yearDigits = digits;
        }
    }
    if (yearDigits == 0)
        return Date{};
    if (yearDigits <= 2) {
        int century = epoch / 100 * 100;
        year += century;
        if (year < epoch)
            year += 100;
    }
    return makeDate(year, month, day);
}

Date textToDate(std::string_view text) {
    return textToDate(text, settings::dateFormat(), settings::epoch());
}

}  // namespace host
