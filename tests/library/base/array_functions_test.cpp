/*
 * Checks the in-place removal of an array element and the searches for the largest or smallest
 * number and the longest or shortest text. Each search begins with a fixed value, 0 for the
 * largest and 65000 for the smallest, and only a strictly better element replaces it. That value
 * is therefore also the answer when nothing qualifies, and position 0 says so. Positions count
 * from 1.
 */
#include "library/base/array_functions.h"

#include <gtest/gtest.h>

#include "platform/core/dates.h"

namespace {

using host::Value;

Value list(std::initializer_list<Value> items) {
    return Value::array(items);
}

TEST(ArrayFunctions, AdelexRemovesInPlace) {
    Value a = list({"a", "b", "c"});
    // Holds the same array as a, so the removal made through a shows up here as well.
    auto same = a.array();
    Value result = ADELEX(a, 2);
    EXPECT_EQ(result.array(), same);  // the caller's array, not a copy
    ASSERT_EQ(same->size(), 2u);
    EXPECT_EQ((*same)[0], Value("a"));
    EXPECT_EQ((*same)[1], Value("c"));

    // Positions outside the array, a text and a missing position remove nothing. Each round builds
    // a new array, so one wrong removal cannot hide another.
    for (const Value& pos : {Value(0), Value(3), Value(-1), Value("1"), Value()}) {
        Value b = list({"a", "b"});
        ADELEX(b, pos);
        EXPECT_EQ(b.array()->size(), 2u) << pos.typeLetter();
    }
    Value c = list({"a", "b", "c"});
    ADELEX(c, 4);
    EXPECT_EQ(c.array()->size(), 3u);
    ADELEX(c, 3.9);  // whole part
    EXPECT_EQ(c.array()->size(), 2u);
    EXPECT_EQ(ADELEX(Value("abc"), 1), Value("abc"));
}

TEST(ArrayFunctions, EmptyArrayGivesTheSentinels) {
    Value a = list({});
    EXPECT_EQ(AMAX(a).value, 0);
    EXPECT_EQ(AMIN(a).value, 65000);
    EXPECT_EQ(AMAXN(a), 0);
    EXPECT_EQ(AMINN(a), 0);
    EXPECT_EQ(AMAXSTR(a), "");
    EXPECT_EQ(AMINSTR(a), "");
    EXPECT_EQ(AMAXSTRLEN(a), 0);
    EXPECT_EQ(AMINSTRLEN(a), 0);
    EXPECT_EQ(AMAXSTRN(a), 0);
    EXPECT_EQ(AMINSTRN(a), 0);
}

TEST(ArrayFunctions, NumbersWithTheirStartingValues) {
    // In {4, 2, 2} the minimum is at position 2, the first of the equal ones. In the last case
    // everything but 5 is skipped as no number, yet skipped elements still count, so 5 is found at
    // position 6.
    struct Case {
        Value array;
        double amax;
        int amaxn;
        double amin;
        int aminn;
    } cases[] = {
        {list({3, 7, 7}), 7, 2, 3, 1},
        {list({4, 2, 2}), 4, 1, 2, 2},
        {list({-5, -2}), 0, 0, -5, 1},               // AMAX never below 0
        {list({70000, 80000}), 80000, 2, 65000, 0},  // AMIN never above 65000
        {list({0, 0}), 0, 0, 0, 1},
        {list({65000}), 65000, 1, 65000, 0},
        {list({"9", Value(), true, host::makeDate(2000, 1, 1), list({99}), 5}), 5, 6, 5, 6},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AMAX(c.array).value, c.amax);
        EXPECT_EQ(AMAXN(c.array), c.amaxn);
        EXPECT_EQ(AMIN(c.array).value, c.amin);
        EXPECT_EQ(AMINN(c.array), c.aminn);
    }
    // The winning number keeps its own count of decimals: 2.5 stored with three decimals comes
    // back with three.
    EXPECT_EQ(AMAX(list({1, Value(host::Number{2.5, 3})})).decimals, 3);
}

TEST(ArrayFunctions, TextsByLength) {
    // The number has eight digits but is no text, so "abcde" with length 5 remains the longest.
    Value a = list({"ab", "", "abcde", 12345678});
    EXPECT_EQ(AMINSTR(a), "");
    EXPECT_EQ(AMINSTRN(a), 2);
    EXPECT_EQ(AMINSTRLEN(a), 0);
    EXPECT_EQ(AMAXSTRN(a), 3);
    EXPECT_EQ(AMAXSTRLEN(a), 5);
    EXPECT_EQ(AMAXSTR(a), "abcde");

    Value ties = list({"xy", "abc", "def", "q", "r"});
    EXPECT_EQ(AMAXSTRN(ties), 2);  // the first of the longest
    EXPECT_EQ(AMINSTRN(ties), 4);  // the first of the shortest

    Value empties = list({"", ""});
    EXPECT_EQ(AMAXSTRN(empties), 0);  // nothing is longer than the starting length 0
    EXPECT_EQ(AMAXSTR(empties), "");

    Value huge = list({std::string(65000, 'x')});
    EXPECT_EQ(AMINSTRN(huge), 0);  // never shorter than the starting length
    EXPECT_EQ(AMAXSTRLEN(huge), 65000);

    Value others = list({1, Value(), false, list({"abc"})});
    EXPECT_EQ(AMAXSTRN(others), 0);
    EXPECT_EQ(AMINSTRN(others), 0);
}

TEST(ArrayFunctions, Ranges) {
    Value a = list({9, 1, 5, 3});
    // The positions returned count from the start of the whole array, not of the range: from 2 on,
    // the largest of 1, 5, 3 is reported at 3.
    struct Case {
        Value start, end;
        int amaxn, aminn;
    } cases[] = {
        {Value(), Value(), 1, 2},
        {2, Value(), 3, 2},
        {3, 4, 3, 4},
        {3, 99, 3, 4},     // an end beyond the array is its length
        {3, 2, 0, 0},      // visits nothing
        {-5, 1, 1, 1},     // a start below 1 is 1
        {"x", "y", 1, 2},  // start and end that are no numbers count as missing
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AMAXN(a, c.start, c.end), c.amaxn);
        EXPECT_EQ(AMINN(a, c.start, c.end), c.aminn);
    }
    EXPECT_EQ(AMAX(a, 3, 2).value, 0);
    EXPECT_EQ(AMIN(a, 3, 2).value, 65000);
}

TEST(ArrayFunctions, NotAnArrayGivesTheStartingResults) {
    for (const Value& v : {Value(), Value("abc"), Value(5)}) {
        EXPECT_EQ(AMAX(v).value, 0);
        EXPECT_EQ(AMIN(v).value, 65000);
        EXPECT_EQ(AMAXSTRN(v), 0);
        EXPECT_EQ(AMINSTR(v), "");
    }
}

}  // namespace
