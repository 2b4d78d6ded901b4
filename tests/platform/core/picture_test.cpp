/*
 * Checks pictures, the strings that say how a value is shown and edited. A Picture splits the
 * string, transform formats a value with it, untransform reads the edited text back, and
 * bufferLayout tells which positions take input. The round-trip test ties transform and
 * untransform together. Date format, epoch and the default notation come from process-wide
 * settings, while the notation can also be passed with the call.
 */
#include "platform/core/picture.h"

#include <gtest/gtest.h>

#include "platform/core/dates.h"
#include "platform/core/literal.h"
#include "platform/core/numbers.h"
#include "platform/core/settings.h"

namespace host {
namespace {

// Gives each test the same known settings and puts the defaults back afterwards, so that a test
// may change them freely without affecting the next one.
class PictureTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The reset has to come first, as it would undo the three values set below.
        settings::reset();
        settings::setDateFormat("dd.mm.yy");
        // The epoch decides the century of two-digit years: with 1960, "60" reads as 1960 and "59"
        // as 2059.
        settings::setEpoch(1960);
        settings::setNotation(Notation::German);
    }
    void TearDown() override { settings::reset(); }
};

// A leading "@" opens the functions, which end at the first blank; what follows is the template.
// Without "@" the whole string is template, so "L" is a mask and no function. Functions are kept
// in upper case, and the decimals are the digit places after the template's point.
TEST_F(PictureTest, SplitsFunctionsFromTemplate) {
    struct Case {
        const char* picture;
        const char* functions;
        const char* mask;
        int decimals;
    } cases[] = {
        {"@K 99999.99", "K", "99999.99", 2},
        {"@k 999.99", "K", "999.99", 2},
        {"@D", "D", "", 0},
        {"@ 9,999,999,999", "", "9,999,999,999", 0},
        {"@$ 999,999.99", "$", "999,999.99", 2},
        {"@ ", "", "", 0},
        {"9,999,999.99", "", "9,999,999.99", 2},
        {"L", "", "L", 0},
        {"", "", "", 0},
    };
    for (const Case& c : cases) {
        Picture p(c.picture);
        EXPECT_EQ(p.functions(), c.functions) << c.picture;
        EXPECT_EQ(p.mask(), c.mask) << c.picture;
        EXPECT_EQ(p.decimals(), c.decimals) << c.picture;
    }
    // The lookup ignores case as well: 'k' finds the stored "K".
    EXPECT_TRUE(Picture("@K 99999.99").hasFunction('k'));
    EXPECT_FALSE(Picture("99999").hasFunction('K'));
}

// Every numeric picture the system uses, in both notations.
TEST_F(PictureTest, FormatsNumbers) {
    // Templates are written with "," for groups and "." for decimals in both notations; the
    // notation changes only the characters in the result. The result is as long as the template:
    // 1234.5 in "999,999.99" fills ten places, and a group separator before the first digit turns
    // blank. The template's decimals win over those of the value. Rounding comes before the check
    // for overflow, so 999.995 in "999.99" becomes 1000.00 and no longer fits.
    struct Case {
        Number value;
        const char* picture;
        Notation notation;
        const char* expected;
    } cases[] = {
        // screen pictures, German notation
        {{1234.5, 2}, "999,999.99", Notation::German, "  1.234,50"},
        {{999999.99, 2}, "999,999.99", Notation::German, "999.999,99"},
        {{1234567, 0}, "9,999,999,999", Notation::German, "    1.234.567"},
        {{123.4, 2}, "9,999,999.99", Notation::German, "      123,40"},
        {{0, 0}, "9,999,999,999", Notation::German, "            0"},
        {{12345, 0}, "99999", Notation::German, "12345"},
        {{42, 0}, "9999999999", Notation::German, "        42"},
        {{12.5, 2}, "@K 99999.99", Notation::German, "   12,50"},
        {{12.5, 2}, "@K 999.99", Notation::German, " 12,50"},
        {{1234, 0}, "@K 99999", Notation::German, " 1234"},
        {{0.5, 2}, "999.99", Notation::German, "  0,50"},
        {{0.5, 2}, ".99", Notation::German, ",50"},
        {{123456789.4, 2}, "@$ 999,999,999", Notation::German, "123.456.789"},
        {{1234.5, 2}, "@$ 999,999.99", Notation::German, "  1.234,50"},
        {{1234.5, 2}, "@$ 9,999,999.99", Notation::German, "    1.234,50"},
        // output pictures, English notation
        {{9999999999, 0}, "@ 9,999,999,999", Notation::English, "9,999,999,999"},
        {{1234567, 0}, "@ 9,999,999,999", Notation::English, "    1,234,567"},
        {{1234.5, 2}, "@ 999,999.99", Notation::English, "  1,234.50"},
        {{1234.5, 2}, "@ 9,999,999.99", Notation::English, "    1,234.50"},
        {{123456.4, 2}, "@ 999,999,999", Notation::English, "    123,456"},
        {{0, 0}, "@ 999,999,999", Notation::English, "          0"},
        // rounding half away from zero to the template's decimals
        {{2.675, 3}, "9.99", Notation::English, "2.68"},
        {{1.005, 3}, "9.99", Notation::English, "1.01"},
        {{-2.5, 1}, "999", Notation::English, " -3"},
        {{123456.5, 1}, "@ 999,999,999", Notation::English, "    123,457"},
        // negative: "-" right before the first digit
        {{-1234.5, 2}, "999,999.99", Notation::German, " -1.234,50"},
        {{-12345, 0}, "999,999", Notation::German, "-12.345"},
        {{-5, 0}, "9999999999", Notation::German, "        -5"},
        {{-0.5, 2}, "999.99", Notation::German, " -0,50"},
        {{-0.001, 3}, "999.99", Notation::German, "  0,00"},
        {{-12, 0}, "$999", Notation::German, "$-12"},
        // overflow: "*" over the whole width
        {{12345678901, 0}, "9,999,999,999", Notation::German, "*************"},
        {{1000000, 0}, "999,999", Notation::German, "*******"},
        {{999.995, 3}, "999.99", Notation::German, "******"},
        {{1234567890, 0}, "@$ 999,999,999", Notation::German, "***********"},
        {{-123456, 0}, "999,999", Notation::German, "*******"},
        {{1.5, 1}, ".99", Notation::German, "***"},
        {{-123, 0}, "$999", Notation::German, "****"},  // the "-" would cover a literal
        // no template of digits: the default text's layout, in the notation
        {{5, 0}, "", Notation::German, "         5"},
        {{12.5, 2}, "", Notation::German, "        12,50"},
        {{12.5, 2}, "@K", Notation::English, "        12.50"},
        {{12345678901, 0}, "", Notation::German, "**********"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(transform(Value(c.value), c.picture, c.notation), c.expected)
            << c.value.value << " with \"" << c.picture << "\"";
    }
}

// Without a notation argument transform reads the setting at each call, so the same value and
// picture give a different text after the switch.
TEST_F(PictureTest, NumbersFollowTheProcessNotation) {
    EXPECT_EQ(transform(Value(Number{1234.5, 2}), "999,999.99"), "  1.234,50");
    settings::setNotation(Notation::English);
    EXPECT_EQ(transform(Value(Number{1234.5, 2}), "999,999.99"), "  1,234.50");
}

// An empty date keeps the separators and the full width, with blanks for the digits. A text
// template cuts or fills the text to its own length. A literal in it uses up a character: "1234"
// in "99-99" gives "12-4 ", the "-" standing where the 3 was. "!" raises one position, "@!" the
// whole text, umlauts included. A nil value gives an empty text even with a numeric template.
TEST_F(PictureTest, FormatsDatesLogicalsAndTexts) {
    const Date march5 = makeDate(2024, 3, 5);
    struct Case {
        Value value;
        const char* picture;
        const char* dateFormat;
        std::string expected;
    } cases[] = {
        {march5, "@D", "dd.mm.yy", "05.03.24"},
        {march5, "@D", "dd.mm.yyyy", "05.03.2024"},
        {march5, "", "dd.mm.yyyy", "05.03.2024"},
        {march5, "@D", "mm/dd/yy", "03/05/24"},
        {Date{}, "@D", "dd.mm.yy", "  .  .  "},
        {Date{}, "@D", "dd.mm.yyyy", "  .  .    "},
        {true, "L", "dd.mm.yy", "T"},
        {false, "L", "dd.mm.yy", "F"},
        {"abc", "", "dd.mm.yy", "abc"},
        {"abcdef", "XXX", "dd.mm.yy", "abc"},
        {"ab", "XXXX", "dd.mm.yy", "ab  "},
        {"abc", "@!", "dd.mm.yy", "ABC"},
        {"äbc"_cp, "!XX", "dd.mm.yy", "Äbc"_cp},
        {"12345", "99999", "dd.mm.yy", "12345"},
        {"1234", "99-99", "dd.mm.yy", "12-4 "},
        {Value(), "@K 999", "dd.mm.yy", ""},
    };
    for (const Case& c : cases) {
        // The date format is no argument of transform, so each case has to set it before the call.
        settings::setDateFormat(c.dateFormat);
        EXPECT_EQ(transform(c.value, c.picture), c.expected) << c.picture << " under " << c.dateFormat;
    }
}

// The type letter decides how the text is read. For numbers the notation tells the group character
// from the decimal mark, and the decimals come from the template: "-17,2" with "999.99" has 2.
// Only without a template do the typed digits count, so "12,5" has 1. Stars read as 0, a day that
// does not exist reads as the empty date, and character text keeps its trailing blanks.
TEST_F(PictureTest, ReadsEditedTextsBack) {
    struct Case {
        const char* text;
        const char* picture;
        char type;
        Notation notation;
        Value expected;
    } cases[] = {
        {"  1.234,50", "999,999.99", 'N', Notation::German, Number{1234.5, 2}},
        {"  1,234.50", "999,999.99", 'N', Notation::English, Number{1234.5, 2}},
        {" -1.234,50", "999,999.99", 'N', Notation::German, Number{-1234.5, 2}},
        {"    1.234.567", "9,999,999,999", 'N', Notation::German, Number{1234567, 0}},
        {"12   ,5 ", "99999.99", 'N', Notation::German, Number{12.5, 2}},  // blanks left by editing
        // A blank between digits ends the number: a digit left over from the old value is no
        // digit the user typed.
        {"500.  0,00", "999,999.99", 'N', Notation::German, Number{500, 2}},
        {"1 2", "999", 'N', Notation::German, Number{1, 0}},
        {"  -17,2 ", "999.99", 'N', Notation::German, Number{-17.2, 2}},
        {"12,5", "", 'N', Notation::German, Number{12.5, 1}},
        {"", "99999", 'N', Notation::German, Number{0, 0}},
        {"******", "999.99", 'N', Notation::German, Number{0, 2}},
        {"05.03.24", "@D", 'D', Notation::German, makeDate(2024, 3, 5)},
        {"05.03.60", "@D", 'D', Notation::German, makeDate(1960, 3, 5)},
        {"05.03.59", "@D", 'D', Notation::German, makeDate(2059, 3, 5)},
        {"  .  .  ", "@D", 'D', Notation::German, Date{}},
        {"31.02.24", "@D", 'D', Notation::German, Date{}},
        {"T", "L", 'L', Notation::German, true},
        {"f", "L", 'L', Notation::German, false},
        {"J", "L", 'L', Notation::German, true},
        {" ", "L", 'L', Notation::German, false},
        {"abc  ", "", 'C', Notation::German, "abc  "},
    };
    for (const Case& c : cases) {
        Value v = untransform(c.text, c.picture, c.type, c.notation);
        EXPECT_EQ(v, c.expected) << "\"" << c.text << "\" with \"" << c.picture << "\"";
        // The decimals are compared separately, so that a wrong count shows up whatever equality
        // of values covers.
        if (c.type == 'N') {
            EXPECT_EQ(v.decimals(), c.expected.decimals()) << c.text;
        }
    }
}

TEST_F(PictureTest, NumbersSurviveTheRoundTrip) {
    const char* pictures[] = {"999,999.99", "9,999,999.99", "@K 99999.99", "9,999,999,999", "99999", ""};
    const Number values[] = {{0, 2}, {1234.5, 2}, {-17.25, 2}, {99999, 0}, {7, 0}, {1234567.5, 2}};
    // Overflowing cases skip the comparison of values. Without this count, a transform that
    // answered stars for everything would still pass.
    int overflows = 0;
    for (Notation notation : {Notation::German, Notation::English}) {
        for (const char* picture : pictures) {
            for (Number n : values) {
                std::string text = transform(Value(n), picture, notation);
                Picture p(picture);
                if (text.find('*') != std::string::npos) {
                    // Too large for the picture: the field shows only stars, nothing to read back.
                    EXPECT_EQ(text.find_first_not_of('*'), std::string::npos)
                        << text << " with \"" << picture << "\"";
                    // Zero fits all the pictures, so its text gives the width the stars must fill.
                    EXPECT_EQ(text.size(), transform(Value(Number{0, 2}), picture, notation).size()) << text;
                    ++overflows;
                    continue;
                }
                // Only what the picture shows can come back: -17.25 in "99999" is shown as -17, so
                // the expected value is rounded in the same way. Without a numeric template the
                // number's own decimals apply.
                double shown = roundHalfAway(n.value, p.isNumericMask() ? p.decimals() : n.decimals);
                EXPECT_DOUBLE_EQ(untransform(text, picture, 'N', notation).number(), shown)
                    << text << " with \"" << picture << "\"";
            }
        }
    }
    // 1234567.5 is too large for "999,999.99", "@K 99999.99" and "99999", in each notation.
    EXPECT_EQ(overflows, 6);
}

// Each position of the edit buffer has a kind. The cases show D for a digit, S for a group
// separator, L for a fixed character such as the decimal mark or a date separator, A for free
// text, U for text in upper case and B for a logical.
TEST_F(PictureTest, LaysOutEditablePositions) {
    auto slots = [](const BufferLayout& layout) {
        std::string out;
        for (PictureSlot s : layout.slots)
            out += "LSDAUB"[int(s)];
        return out;
    };
    BufferLayout number = bufferLayout(Value(Number{1, 2}), "999,999.99");
    EXPECT_EQ(slots(number), "DDDSDDDLDD");
    // Counted from zero the decimal mark is at index 7, so the 8 is its place counted from one.
    EXPECT_EQ(number.decimalPos, 8);
    // Without a template the layout matches the default text: ten places, the mark and the
    // number's two decimals.
    EXPECT_EQ(slots(bufferLayout(Value(Number{1, 2}), "")), "DDDDDDDDDDLDD");
    EXPECT_EQ(slots(bufferLayout(Value(makeDate(2024, 1, 1)), "@D")), "DDLDDLDD");
    EXPECT_EQ(slots(bufferLayout(Value("1234"), "99-99")), "DDLDD");
    // Text without a template gets as many positions as the value has characters.
    EXPECT_EQ(slots(bufferLayout(Value("abc"), "")), "AAA");
    EXPECT_EQ(slots(bufferLayout(Value("abc"), "@!")), "UUU");
    EXPECT_EQ(slots(bufferLayout(Value(true), "L")), "B");
    EXPECT_EQ(bufferLayout(Value(), "").length(), 0);
}

}  // namespace
}  // namespace host
