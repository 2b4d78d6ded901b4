/*
 * Checks dates kept as a Julian day number and their way to and from year, month and day, sortable
 * text and text in a display format. An empty Date stands for whatever is no valid date, so the
 * tests expect it instead of an error. Format and epoch are either passed in or taken from the
 * shared settings, which the tests that change them reset before and after.
 */
#include "platform/core/dates.h"

#include <gtest/gtest.h>

#include "platform/core/settings.h"

namespace host {
namespace {

TEST(Dates, DayNumbersRoundTrip) {
    EXPECT_EQ(makeDate(2000, 1, 1).julian, 2451545);
    // Every day of the calendar, so that each year's, century's and leap day's turn is taken.
    for (Date d = makeDate(1, 1, 1); d <= makeDate(9999, 12, 31); d.julian += 1) {
        YearMonthDay ymd = toYearMonthDay(d);
        ASSERT_EQ(makeDate(ymd.year, ymd.month, ymd.day), d) << d.julian;
    }
    EXPECT_EQ(makeDate(1, 1, 1).julian, 1721426);
    EXPECT_EQ(makeDate(9999, 12, 31).julian, 5373484);
    // Days count from Sunday as 1 to Saturday as 7, which leaves 0 for the empty date.
    EXPECT_EQ(dayOfWeek(makeDate(2000, 1, 1)), 7);   // a Saturday
    EXPECT_EQ(dayOfWeek(makeDate(2024, 3, 24)), 1);  // a Sunday
    EXPECT_EQ(dayOfWeek(Date{}), 0);
}

TEST(Dates, Validity) {
    // 1900 divides by 100 but not by 400 and so has no leap day, while 2000 has one.
    struct Case {
        int y, m, d;
        bool valid;
    } cases[] = {
        {2000, 2, 29, true},  {1900, 2, 29, false}, {2024, 2, 29, true},  {2023, 2, 29, false},
        {2023, 4, 31, false}, {2023, 12, 31, true}, {2023, 13, 1, false}, {2023, 0, 1, false},
        {2023, 1, 0, false},  {0, 1, 1, false},     {9999, 12, 31, true}, {10000, 1, 1, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isValidDate(c.y, c.m, c.d), c.valid) << c.y << "-" << c.m << "-" << c.d;
        // An impossible day does not roll over: 31 April gives the empty date, not 1 May.
        EXPECT_EQ(makeDate(c.y, c.m, c.d).isEmpty(), !c.valid);
    }
}

TEST(Dates, Dtos) {
    EXPECT_EQ(dtos(makeDate(2000, 3, 24)), "20000324");
    EXPECT_EQ(dtos(Date{}), "        ");
    EXPECT_EQ(dateFromDtos("20000324"), makeDate(2000, 3, 24));
    // Exactly eight digits forming a valid date are accepted: here are seven, nine, a month 13 and
    // a letter O in place of a zero.
    for (const char* bad : {"", "        ", "2000032", "20001324", "2000O324", "200003245"})
        EXPECT_TRUE(dateFromDtos(bad).isEmpty()) << bad;
}

TEST(Dates, ToTextInEveryFormat) {
    Date d = makeDate(2000, 3, 24);
    // The empty date keeps the separators and the width of the format, with a blank for each
    // digit. The format's letters may be upper or lower case.
    struct Case {
        const char* format;
        const char* text;
        const char* empty;
    } cases[] = {
        {"dd.mm.yyyy", "24.03.2000", "  .  .    "}, {"dd.mm.yy", "24.03.00", "  .  .  "},
        {"mm/dd/yyyy", "03/24/2000", "  /  /    "}, {"yy/mm/dd", "00/03/24", "  /  /  "},
        {"mm-dd-yy", "03-24-00", "  -  -  "},       {"YYYY/MM/DD", "2000/03/24", "    /  /  "},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dateToText(d, c.format), c.text);
        EXPECT_EQ(dateToText(Date{}, c.format), c.empty);
    }
    settings::reset();
    settings::setDateFormat("dd.mm.yyyy");
    EXPECT_EQ(dateToText(d), "24.03.2000");
    settings::reset();
}

TEST(Dates, FromTextWithEpoch) {
    // A two-digit year falls in the hundred years starting at the epoch. With 1960, 60 stays 1960,
    // but 59 would be 1959, before the epoch, and becomes 2059. Four digits typed are taken as
    // they are, even under a "yy" format.
    struct Case {
        const char* text;
        const char* format;
        int epoch;
        YearMonthDay date;  // {0,0,0}: empty
    } cases[] = {
        {"24.03.00", "dd.mm.yy", 1960, {2000, 3, 24}},
        {"24.03.59", "dd.mm.yy", 1960, {2059, 3, 24}},
        {"24.03.60", "dd.mm.yy", 1960, {1960, 3, 24}},
        {"24.03.99", "dd.mm.yy", 1900, {1999, 3, 24}},
        {"24.03.00", "dd.mm.yy", 1900, {1900, 3, 24}},
        {"24.03.2000", "dd.mm.yyyy", 1960, {2000, 3, 24}},
        {"24.03.2000", "dd.mm.yy", 1960, {2000, 3, 24}},
        {"1.2.99", "dd.mm.yy", 1960, {1999, 2, 1}},
        {"010299", "dd.mm.yy", 1960, {1999, 2, 1}},
        {"03/24/2000", "mm/dd/yyyy", 1900, {2000, 3, 24}},
        {"2000/03/24", "yyyy/mm/dd", 1900, {2000, 3, 24}},
        {"  .  .    ", "dd.mm.yyyy", 1960, {}},
        {"", "dd.mm.yyyy", 1960, {}},
        {"31.02.2000", "dd.mm.yyyy", 1960, {}},
        {"24.03.", "dd.mm.yyyy", 1960, {}},
        {"24.13.2000", "dd.mm.yyyy", 1960, {}},
    };
    for (const auto& c : cases) {
        // Year 0 can mark the empty date because no valid date has it.
        Date expected = c.date.year ? makeDate(c.date.year, c.date.month, c.date.day) : Date{};
        EXPECT_EQ(textToDate(c.text, c.format, c.epoch), expected) << c.text << " " << c.format;
    }
    settings::reset();
    settings::setDateFormat("dd.mm.yy");
    settings::setEpoch(1960);
    EXPECT_EQ(textToDate("01.01.59"), makeDate(2059, 1, 1));
    settings::reset();
}

TEST(Dates, TextRoundTripUnderEachLanguageFormat) {
    // The dates must lie in 1960 to 2059 for the "yy" formats to bring them back: 2060 would
    // return as 1960.
    for (const char* format : {"mm/dd/yyyy", "dd/mm/yyyy", "dd.mm.yyyy", "dd-mm-yyyy", "yyyy/mm/dd",
                               "mm-dd-yyyy", "mm/dd/yy", "dd.mm.yy", "yy/mm/dd"})
        for (Date d : {makeDate(1960, 1, 1), makeDate(1999, 12, 31), makeDate(2059, 7, 4)})
            EXPECT_EQ(textToDate(dateToText(d, format), format, 1960), d) << format;
}

TEST(Dates, AddDays) {
    EXPECT_EQ(addDays(makeDate(2000, 2, 28), 1), makeDate(2000, 2, 29));
    EXPECT_EQ(addDays(makeDate(2000, 3, 1), -1), makeDate(2000, 2, 29));
    EXPECT_TRUE(addDays(Date{}, 5).isEmpty());
    // Past the last day of the calendar the result is empty, not a day number without a date.
    EXPECT_TRUE(addDays(makeDate(9999, 12, 31), 1).isEmpty());
}

}  // namespace
}  // namespace host
