#pragma once
// Calendar arithmetic on host::Date (a Julian day number, 0 the empty date) and the conversions
// between dates and text. Proleptic Gregorian calendar, years 1 to 9999. Today's date comes from
// the platform clock: host::clock::today() in clock.h.

#include <string>
#include <string_view>

#include "platform/core/date.h"

namespace host {

struct YearMonthDay {
    int year = 0;
    int month = 0;
    int day = 0;
};

bool isValidDate(int year, int month, int day);

// The empty date when the three do not make a valid date.
Date makeDate(int year, int month, int day);

// {0, 0, 0} for the empty date.
YearMonthDay toYearMonthDay(Date date);

// 1 Sunday ... 7 Saturday; 0 for the empty date.
int dayOfWeek(Date date);

// The date n days later (n < 0: earlier); the empty date stays empty.
Date addDays(Date date, int days);

// "YYYYMMDD"; the empty date gives 8 blanks.
std::string dtos(Date date);

// The inverse of dtos: 8 digits of a valid date; anything else (blanks, "") gives the empty date.
Date dateFromDtos(std::string_view text);

// The date in a date format ("dd.mm.yyyy", "mm/dd/yy", "yyyy/mm/dd", ...): dd, mm, yy and yyyy
// (letters in either case) become digits, other characters are copied. The empty date gives the
// format with blanks in place of the digits ("  .  .    ").
std::string dateToText(Date date, std::string_view format);
// In the current date format (settings::dateFormat()).
std::string dateToText(Date date);

// Reads a date written in the format: the day, month and year are taken in the order the format
// names them, each as the digits found there (a separator or any other non-digit ends a number,
// so "1.2.99" and "010299" both read under "dd.mm.yy"). A year of one or two digits is placed by
// the epoch (yy → the year in [epoch, epoch + 99] ending in yy); three or four digits are the year
// itself. No date (blank, missing parts, an invalid day) gives the empty date.
Date textToDate(std::string_view text, std::string_view format, int epoch);
// In the current date format and epoch.
Date textToDate(std::string_view text);

}  // namespace host
