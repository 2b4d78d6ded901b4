/*
 * Checks how a Value behaves when its type is unknown or unexpected: the letter it reports, when
 * it counts as empty, how it compares, and what a mismatched read gives back. Each test builds its
 * own values, so they can run in any order.
 */
#include "platform/core/value.h"

#include <gtest/gtest.h>

namespace host {
namespace {

TEST(Value, TypeLetters) {
    struct Case {
        Value value;
        char letter;
    } cases[] = {
        {Value(), 'U'},          {Value("x"), 'C'},
        {Value(1.5), 'N'},       {Value(Date{2450000}), 'D'},
        {Value(true), 'L'},      {Value::array({1, 2}), 'A'},
        {Value(make<Object>()), 'O'}, {Value(Block([](const Args&) { return Value(); })), 'B'},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.value.typeLetter(), c.letter);
}

TEST(Value, EmptyTest) {
    EXPECT_TRUE(Value().isEmpty());
    EXPECT_TRUE(Value("   ").isEmpty());
    EXPECT_FALSE(Value(" x ").isEmpty());
    EXPECT_TRUE(Value(0).isEmpty());
    EXPECT_TRUE(Value(Date{}).isEmpty());
    EXPECT_TRUE(Value(false).isEmpty());
    EXPECT_TRUE(Value::array({}).isEmpty());
    // An array's emptiness goes by its length, so one nil element already makes it non-empty.
    EXPECT_FALSE(Value::array({Value()}).isEmpty());
}

TEST(Value, ArraysAreSharedAndDeepCopyIsNot) {
    Value inner = Value::array({1});
    Value outer = Value::array({inner});
    Value alias = outer;
    // The copy must be taken before the write below: inner, outer and alias reach the same nested
    // array and see 2, while the copy's own nested array keeps 1.
    Value copy = outer.deepCopy();
    (*inner.array())[0] = 2;
    EXPECT_EQ((*(*alias.array())[0].array())[0].number(), 2);
    EXPECT_EQ((*(*copy.array())[0].array())[0].number(), 1);
}

TEST(Value, ExactAndNonExactComparison) {
    EXPECT_TRUE(Value("ABC") == Value("ABC"));
    EXPECT_FALSE(Value("ABC ") == Value("ABC"));
    // The right side need only be a prefix of the left, so swapping the operands changes the
    // answer; an empty right side matches.
    EXPECT_TRUE(nonExactEquals("ABC", "AB"));
    EXPECT_TRUE(nonExactEquals("ABC", ""));
    EXPECT_FALSE(nonExactEquals("AB", "ABC"));
    EXPECT_FALSE(nonExactEquals("ABC", "abc"));
    EXPECT_TRUE(nonExactEquals(Value(Number{2, 2}), Value(2)));
    EXPECT_FALSE(Value(1) == Value("1"));
}

TEST(Value, WrongTypeReadsAnswerNeutralValues) {
    Value text("x");
    EXPECT_EQ(text.number(), 0);
    EXPECT_FALSE(text.logical());
    EXPECT_TRUE(text.date().isEmpty());
    // A null pointer, not an empty array, so callers must check before dereferencing.
    EXPECT_EQ(text.array(), nullptr);
    EXPECT_EQ(Value(3).text(), "");
}

TEST(Block, MissingArgumentsAreNothing) {
    // With one argument, position 2 is unfilled and reads as nil; a surplus third is accepted.
    Block b([](const Args& a) { return Value(arg(a, 2).isNil()); });
    EXPECT_TRUE(b(1).logical());
    EXPECT_FALSE(b(1, 2, 3).logical());
    EXPECT_TRUE(Block().call({}).isNil());
}

}  // namespace
}  // namespace host
