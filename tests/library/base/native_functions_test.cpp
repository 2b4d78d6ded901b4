/*
 * Checks small helpers that take loosely typed Values: searching and editing text, packing
 * colours, and asking for key states and font metrics. Positions count from 1 and a search that
 * finds nothing answers 0. Arguments of the wrong type lead to a neutral result such as 0, "" or
 * the unchanged text. Key states and metrics come from hooks that a test installs and the fixture
 * removes, with fixed answers while no hook is set.
 */
#include "library/base/native_functions.h"

#include <gtest/gtest.h>

#include "platform/core/ui_hooks.h"

namespace {

using host::Value;

// A Value that holds nothing, passed where a caller gives none. Its effect depends on the
// function: _ATNEXT finds nothing, _STRATX skips nothing, and _STREXTRACT takes the first field.
const Value kNone;

TEST(NativeFunctions, CharacterSearches) {
    EXPECT_EQ(_CHRCOUNT(";", "a;b;;c"), 3);
    EXPECT_EQ(_CHRCOUNT("", "a;b"), 0);
    EXPECT_EQ(_CHRCOUNT(";x", "a;b"), 1);  // only the first character counts
    // The column n asks for the n-th hit, counted from the left for at and from the right for rat;
    // both answer a position from the left. The letter a stands at 2, 4 and 6 in "banana", so the
    // third hit is 6 in one direction and 2 in the other, and a fourth gives 0.
    struct Case {
        const char* c;
        const char* text;
        Value n;
        int at, rat;
    } cases[] = {
        {"a", "banana", 1, 2, 6}, {"a", "banana", 3, 6, 2},  {"a", "banana", 4, 0, 0},
        {"a", "banana", 0, 0, 0}, {"a", "banana", -1, 0, 0}, {"a", "banana", kNone, 0, 0},
        {"b", "banana", 1, 1, 1}, {"", "banana", 1, 0, 0},   {"a", "", 1, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(_ATNEXT(c.c, c.text, c.n), c.at) << c.c << " " << c.text;
        EXPECT_EQ(_RATNEXT(c.c, c.text, c.n), c.rat) << c.c << " " << c.text;
    }
}

TEST(NativeFunctions, TextSearches) {
    // Hits may overlap: "aa" starts at 1, 2 and 3 in "aaaa". The second hit is therefore at 2, and
    // _STRCOUNT finds three.
    EXPECT_EQ(_STRATNEXT("aa", "aaaa", 2), 2);
    EXPECT_EQ(_STRATNEXT("aa", "aaaa", 3), 3);
    EXPECT_EQ(_STRATNEXT("aa", "aaaa", 4), 0);
    EXPECT_EQ(_STRATNEXT("", "aaaa", 1), 0);
    EXPECT_EQ(_STRCOUNT("aa", "aaaa"), 3);
    EXPECT_EQ(_STRCOUNT("", "aaaa"), 0);
    EXPECT_EQ(_STRCOUNT("abc", "ab"), 0);

    // The number is how many characters to pass over, yet the answer still counts from the start
    // of the whole text. In "ab;cd;" skipping 2 finds the semicolon at 3, skipping 3 finds the one
    // at 6, and skipping 6 leaves nothing to search.
    struct Case {
        Value skip;
        int at;
    } stratx[] = {{0, 3}, {3, 6}, {6, 0}, {7, 0}, {-1, 0}, {kNone, 3}, {2, 3}};
    for (const auto& c : stratx)
        EXPECT_EQ(_STRATX(";", "ab;cd;", c.skip), c.at) << c.skip.number();
}

TEST(NativeFunctions, WholeWords) {
    // The "ab" at position 2 follows a letter and is no whole word, so the first hit is at 5.
    EXPECT_EQ(_WORDATNEXT("ab", "aab ab", 1), 5);
    EXPECT_EQ(_WORDATNEXT("ab", "x a", 1), 0);
    EXPECT_EQ(_WORDATNEXT("ab", "x,ab", 1), 0);
    // A comma bounds a word only when it is passed as a separator; by default the same text has no
    // hit.
    EXPECT_EQ(_WORDATNEXT("ab", "x,ab", 1, ","), 3);
    // Blank, tab, line feed and carriage return separate words by default. The words start at 1,
    // 4, 7 and 10.
    EXPECT_EQ(_WORDATNEXT("ab", "ab\tab\nab\rab", 4), 10);
    EXPECT_EQ(_WORDATNEXT("ab", "ab ab", 2), 4);
    EXPECT_EQ(_WORDATNEXT("ab", "abc ab", 1), 5);
    EXPECT_EQ(_WORDATNEXT("ab", "ab", kNone), 0);
}

TEST(NativeFunctions, SearchesAnswerZeroForWrongTypes) {
    // Always a number, so a caller can count with the result.
    EXPECT_EQ(_CHRCOUNT(5, "abc"), 0);
    EXPECT_EQ(_CHRCOUNT("a", 5), 0);
    EXPECT_EQ(_ATNEXT(kNone, "abc", 1), 0);
    EXPECT_EQ(_RATNEXT("a", kNone, 1), 0);
    EXPECT_EQ(_STRATNEXT(1, "abc", 1), 0);
    EXPECT_EQ(_STRATX("a", Value::array({}), 0), 0);
    EXPECT_EQ(_WORDATNEXT(true, "abc", 1), 0);
    EXPECT_EQ(_STRCOUNT("a", 3), 0);
}

TEST(NativeFunctions, ChrSwap) {
    // The second argument is searched as one text, not as a set of characters: each "ab" turns
    // into "xyz". Without a replacement the hits are deleted.
    EXPECT_EQ(_CHRSWAP("abab", "ab", "xyz"), "xyzxyz");
    EXPECT_EQ(_CHRSWAP("abab", "ab"), "");
    EXPECT_EQ(_CHRSWAP("abab", "ab", ""), "");
    // Hits are taken from the left and do not overlap, unlike in _STRCOUNT: the first two letters
    // become "b" and the last one stays.
    EXPECT_EQ(_CHRSWAP("aaa", "aa", "b"), "ba");
    EXPECT_EQ(_CHRSWAP("aaa", "a", "aa"), "aaaaaa");  // a replacement is never searched again
    EXPECT_EQ(_CHRSWAP("a;b", ";", "\r"), "a\rb");
    EXPECT_EQ(_CHRSWAP("abc", ""), "abc");
    // A search argument of the wrong type returns the text unchanged, but a first argument that is
    // no text gives "".
    EXPECT_EQ(_CHRSWAP("abc", 5, "x"), "abc");
    EXPECT_EQ(_CHRSWAP(5, "a", "x"), "");
}

TEST(NativeFunctions, StrExtract) {
    // Field 0 and a missing number both mean field 1. A negative number or one past the last field
    // gives "".
    struct Case {
        Value field;
        const char* result;
    } cases[] = {{0, "a"}, {1, "a"}, {kNone, "a"}, {2, "b"}, {3, "c"}, {4, ""}, {-1, ""}};
    for (const auto& c : cases)
        EXPECT_EQ(_STREXTRACT("a;b;c", ";", c.field), c.result) << c.field.number();
    EXPECT_EQ(_STREXTRACT("a;;c", ";", 2), "");
    EXPECT_EQ(_STREXTRACT("KEY=value=more", "=", 2), "value");
    // With an empty separator the whole text is field 1 and there is no field 2. A separator that
    // is no text is treated differently below: the whole text comes back even for field 2.
    EXPECT_EQ(_STREXTRACT("abc", "", 1), "abc");
    EXPECT_EQ(_STREXTRACT("abc", "", 2), "");
    EXPECT_EQ(_STREXTRACT("a;b", 5, 2), "a;b");
    EXPECT_EQ(_STREXTRACT(kNone, ";", 1), "");
}

TEST(NativeFunctions, StrSwap) {
    // A field that does not exist leaves the text as it was; nothing is appended for field 4 of
    // three.
    struct Case {
        Value field;
        const char* result;
    } cases[] = {{1, "XY;b;c"}, {0, "XY;b;c"}, {2, "a;XY;c"}, {3, "a;b;XY"}, {4, "a;b;c"}, {-1, "a;b;c"}};
    for (const auto& c : cases)
        EXPECT_EQ(_STRSWAP("a;b;c", ";", c.field, "XY"), c.result) << c.field.number();
    // With two separator characters, the first opens a field and the second closes it. Field 2
    // begins after the first "(" and field 3 after the second, so the " g" in between is no field
    // of its own.
    EXPECT_EQ(_STRSWAP("f(a) g(b)", "()", 2, "XY"), "f(XY) g(b)");
    EXPECT_EQ(_STRSWAP("f(a) g(b)", "()", 3, "XY"), "f(a) g(XY)");
    // Without a closing character the field runs to the end of the text.
    EXPECT_EQ(_STRSWAP("f(a", "()", 2, "XYZ"), "f(XYZ");
    EXPECT_EQ(_STRSWAP("abc", "", 1, "new"), "new");
    EXPECT_EQ(_STRSWAP("abc", "", 2, "new"), "abc");
    EXPECT_EQ(_STRSWAP("a;b", ";", 2, 5), "a;b");
    EXPECT_EQ(_STRSWAP("a;b", kNone, 2, "x"), "a;b");
}

TEST(NativeFunctions, CharPos) {
    EXPECT_EQ(_CHARPOS("abc", 1), "a");
    EXPECT_EQ(_CHARPOS("abc", 3), "c");
    EXPECT_EQ(_CHARPOS("abc", 0), "");
    EXPECT_EQ(_CHARPOS("abc", 4), "");
    EXPECT_EQ(_CHARPOS("abc", kNone), "");
    // The length is given explicitly because a std::string made from the bare literal would stop
    // at the zero byte.
    EXPECT_EQ(_CHARPOS(std::string("a\0c", 3), 3), "c");  // the full length counts
}

TEST(NativeFunctions, Capitalising) {
    // Both functions raise the first letter of each word. _CAPFIRST also lowers the rest, while
    // _CAPITALIZE leaves it as it was, so "hELLO" becomes "Hello" in one and "HELLO" in the other.
    EXPECT_EQ(_CAPFIRST("hELLO wORLD"), "Hello World");
    EXPECT_EQ(_CAPITALIZE("hELLO wORLD"), "HELLO WORLD");
    // A word that starts with an umlaut byte or a digit stays unchanged in both functions. The
    // literal is split because the b of "ber" would otherwise count as a hex digit of the escape.
    std::string umlauts =
        "\x84pfel \x81"
        "ber 1x";  // äpfel über 1x
    EXPECT_EQ(_CAPFIRST(umlauts), umlauts);
    EXPECT_EQ(_CAPITALIZE(umlauts),
              "\x84pfel \x81"
              "ber 1x");
    EXPECT_EQ(_CAPFIRST("a\tb  c"), "A\tb  C");  // only blanks separate words
    EXPECT_EQ(_CAPFIRST("ABC DEF").size(), 7u);
    EXPECT_EQ(_CAPFIRST(5), "");
}

TEST(NativeFunctions, WordBounds) {
    // The end is the position after the last character, and a run of blanks counts as a stretch of
    // its own. In "ab  cd" position 4 lies in the blanks at 3 and 4, giving start 3 and end 5;
    // position 7, just past the text, still belongs to "cd" with 5 and 7.
    struct Case {
        Value pos;
        int start, end;
    } cases[] = {{5, 5, 7},
                 {3, 3, 5},
                 {1, 1, 3},
                 {7, 5, 7},
                 {4, 3, 5},
                 {0, 1, 3},
                 // Outside the limits the position is held to 1 .. length + 1.
                 {-4, 1, 3},
                 {50, 5, 7},
                 {kNone, 1, 3}};
    for (const auto& c : cases) {
        EXPECT_EQ(_GETWORDSTART("ab  cd", c.pos), c.start) << c.pos.number();
        EXPECT_EQ(_GETWORDEND("ab  cd", c.pos), c.end) << c.pos.number();
    }
    EXPECT_EQ(_GETWORDSTART("", 1), 1);
    EXPECT_EQ(_GETWORDEND("", 1), 1);
    EXPECT_EQ(_GETWORDSTART(7, 1), 0);
    EXPECT_EQ(_GETWORDEND(kNone, 1), 0);
}

TEST(NativeFunctions, TextsEndAtAZeroByte) {
    // The zero byte is the fourth of six characters and a second separator follows it. Counting,
    // extracting and swapping stop at the zero, so they see one separator and two fields, and the
    // swapped text is cut to "a-b".
    std::string text("a;b\0;c", 6);
    EXPECT_EQ(_CHRCOUNT(";", text), 1);
    EXPECT_EQ(_RATNEXT(";", text, 1), 5);  // the reverse search uses the full length
    EXPECT_EQ(_STREXTRACT(text, ";", 3), "");
    EXPECT_EQ(_CHRSWAP(text, ";", "-"), "a-b");
}

TEST(NativeFunctions, Colours) {
    // Red is the lowest byte, green the next and blue the third.
    EXPECT_EQ(_APIRGB(255, 128, 0), 255 + 128 * 256);
    EXPECT_EQ(_APIGETRVALUE(255 + 128 * 256), 255);
    EXPECT_EQ(_APIGETGVALUE(255 + 128 * 256), 128);
    EXPECT_EQ(_APIGETBVALUE(255 + 128 * 256), 0);
    // Only the low eight bits of a component count: 256 becomes 0 and, further down, -1 becomes
    // 255.
    EXPECT_EQ(_APIRGB(256, 0, 0), 0);
    EXPECT_EQ(_APIRGB(1, 2, 3), 1 + 2 * 256 + 3 * 65536);
    // A text or a missing value counts as 0 even if the text looks like a number, and 2.9 is cut
    // to 2.
    EXPECT_EQ(_APIRGB("1", kNone, 2.9), 2 * 65536);
    EXPECT_EQ(_APIRGB(-1, 0, 0), 255);
    // The byte above blue is ignored: 0x12 plays no part in the answer.
    EXPECT_EQ(_APIGETBVALUE(0x12345678), 0x34);
    EXPECT_EQ(_APIGETRVALUE("x"), 0);
    // This value has all 32 bits set and is too large for a signed 32-bit integer, so it must not
    // be narrowed to one by a plain conversion.
    EXPECT_EQ(_APIGETGVALUE(4294967295.0), 255);
}

class KeyStates : public ::testing::Test {
protected:
    // The lambdas installed by the tests capture local variables by reference. A hook left behind
    // would use them after the test has returned.
    void TearDown() override {
        host::ui_hooks::setShiftStateHook(nullptr);
        host::ui_hooks::setCtrlStateHook(nullptr);
        host::ui_hooks::setTextMetricsHook(nullptr);
    }
};

TEST_F(KeyStates, ShiftAndCtrlAreNumbers) {
    EXPECT_EQ(_GETSHIFTSTATE(), 0);
    EXPECT_EQ(_GETCTRLSTATE(), 0);
    bool shift = true;
    // Captured by reference, so the later change of shift reaches the hook; the last check fails
    // if the state is remembered from the first call.
    host::ui_hooks::setShiftStateHook([&] { return shift; });
    host::ui_hooks::setCtrlStateHook([] { return false; });
    EXPECT_EQ(_GETSHIFTSTATE(), 1);
    EXPECT_EQ(_GETCTRLSTATE(), 0);
    shift = false;
    EXPECT_EQ(_GETSHIFTSTATE(), 0);
}

TEST_F(KeyStates, TextMetricsComeFromTheDisplay) {
    // No hook is set yet, so these are the built-in values.
    Value fixed = _APIGETTEXTMETRICS();
    ASSERT_TRUE(fixed.isArray());
    ASSERT_EQ(fixed.array()->size(), 20u);
    EXPECT_EQ((*fixed.array())[0].number(), 16);  // height of the default screen font
    EXPECT_EQ((*fixed.array())[7].number(), 400);

    // Starts at a value that neither call passes, so that the 0 at the end proves the hook was
    // asked about window 0.
    int64_t asked = -1;
    host::ui_hooks::setTextMetricsHook([&](int64_t window) {
        asked = window;
        // The braces zero all entries; the first and the last are then filled to show that the
        // whole row arrives in order.
        host::ui_hooks::TextMetrics m{};
        m[0] = 20;
        m[19] = 1;
        return m;
    });
    Value metrics = _APIGETTEXTMETRICS(42);
    EXPECT_EQ(asked, 42);
    EXPECT_EQ((*metrics.array())[0].number(), 20);
    EXPECT_EQ((*metrics.array())[19].number(), 1);
    _APIGETTEXTMETRICS("not a handle");
    EXPECT_EQ(asked, 0);  // the screen
}

}  // namespace
