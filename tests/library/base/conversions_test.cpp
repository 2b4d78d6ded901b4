/*
 * Checks the conversions of values to text, number and logical, the length of a value and the test
 * for a usable object. Most tests run a table over one sample of each type, so a change for one
 * type shows up beside the others. The date format is a setting shared by the whole process, so
 * tests that expect date texts set it first.
 */
#include "library/base/conversions.h"

#include <gtest/gtest.h>

#include "platform/core/dates.h"
#include "platform/core/settings.h"
#include "platform/core/status.h"

namespace {

using host::Value;

// An object that reports whatever status the test gives it, so ISOBJECTEX can be tried with each
// status without a real window.
class Window : public host::Object, public host::HasStatus {
public:
    explicit Window(int status) : status_(status) {}
    int objectStatus() const override { return status_; }

private:
    int status_;
};

// One value of each type the functions distinguish.
struct Values {
    Value nothing;
    Value text{"  ab "};
    // The one decimal matters: XLEN counts it, while ASSTRING without a decimals argument rounds
    // it away and gives "13".
    Value number{host::Number{12.7, 1}};
    Value date{host::makeDate(2000, 3, 24)};
    // Still of type date: it has length 8 like any other date, and its text is the date format
    // with blanks in place of the digits.
    Value emptyDate{host::Date{}};
    Value yes{true};
    Value no{false};
    Value array = Value::array({1, 2, 3});
    Value object{host::make<host::Object>()};
    Value block{host::Block([](const host::Args&) { return Value(); })};
};

// Resets the settings on both sides of each test, so no date format leaks in from an earlier test
// or out to a later one.
class Conversions : public ::testing::Test {
protected:
    void SetUp() override { host::settings::reset(); }
    void TearDown() override { host::settings::reset(); }
    Values v;
};

TEST_F(Conversions, AsStringOverEveryType) {
    host::settings::setDateFormat("dd.mm.yyyy");
    // Halves round away from zero: -12.5 gives "-13" and 0.5 gives "1", where rounding to even
    // would give "-12" and "0".
    struct Case {
        Value value;
        const char* text;
    } cases[] = {
        {v.nothing, ""},
        {v.text, "  ab "},
        {v.number, "13"},
        {v.date, "24.03.2000"},
        {v.emptyDate, "  .  .    "},
        {v.yes, ".T."},
        {v.no, ".F."},
        {v.array, ""},
        {v.object, ""},
        {v.block, ""},
        {Value(-12.5), "-13"},
        {Value(0.5), "1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ASSTRING(c.value), c.text) << c.value.typeLetter();
}

TEST_F(Conversions, AsStringDecimalsAndDateFormat) {
    EXPECT_EQ(ASSTRING(12.7, 2), "12.70");
    EXPECT_EQ(ASSTRING(12.7, "2"), "13");  // decimals that are no number mean 0
    EXPECT_EQ(ASSTRING(1234567.891, 2), "1234567.89");
    host::settings::setDateFormat("dd.mm.yy");
    EXPECT_EQ(ASSTRING(v.date), "24.03.00");
    host::settings::setDateFormat("mm/dd/yyyy");
    EXPECT_EQ(ASSTRING(v.date), "03/24/2000");
}

TEST_F(Conversions, NtrimAndStringNumber) {
    EXPECT_EQ(NTRIM(5), "5");
    EXPECT_EQ(NTRIM(5, 2), "5.00");
    EXPECT_EQ(NTRIM(Value(host::Number{3.14159, 3})), "3.142");  // the number's own decimals
    EXPECT_EQ(NTRIM(-32), "-32");
    // The number has 11 digits and the field is 10 wide, so the result is ten asterisks instead of
    // a shortened, wrong number.
    EXPECT_EQ(NTRIM(12345678901.0), "**********");
    EXPECT_EQ(NTRIM("5"), "");
    EXPECT_EQ(NTRIM(Value()), "");

    EXPECT_EQ(STRINGNUMBER(7, 3, "0"), "007");
    EXPECT_EQ(STRINGNUMBER(7, 3), "  7");
    EXPECT_EQ(STRINGNUMBER(7, 3, ""), "  7");
    // Only the first character of the fill text is used: two places are missing, so two times "x"
    // goes before the 7.
    EXPECT_EQ(STRINGNUMBER(7, 3, "xy"), "xx7");
    EXPECT_EQ(STRINGNUMBER(12345, 3, "0"), "12345");  // never cut to another number
    EXPECT_EQ(STRINGNUMBER(7, Value(), "0"), "7");
    EXPECT_EQ(STRINGNUMBER("7", 3, "0"), "");
}

TEST_F(Conversions, CastLCastNXlenOverEveryType) {
    host::settings::setDateFormat("dd.mm.yyyy");
    // Among numbers only 1 casts to true, not 2. A date has length 8 even under a format that
    // prints ten characters, a whole number has the full width 10, and an array counts its
    // elements.
    struct Case {
        Value value;
        bool castl;
        double castn;
        int xlen;
    } cases[] = {
        {v.nothing, false, 0, 0},    {v.text, false, 0, 5},
        {v.number, false, 12.7, 12},  // "      12.7": width 10 plus point and one decimal
        {Value(1), true, 1, 10},     {Value(1.0), true, 1, 10},
        {Value(2), false, 2, 10},    {Value(0), false, 0, 10},
        {v.date, false, 0, 8},       {v.emptyDate, false, 0, 8},
        {v.yes, true, 1, 1},         {v.no, false, 0, 1},
        {v.array, false, 0, 3},      {Value::array({}), false, 0, 0},
        {v.object, false, 0, 0},     {v.block, false, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CASTL(c.value), c.castl) << c.value.typeLetter();
        EXPECT_EQ(CASTN(c.value).value, c.castn) << c.value.typeLetter();
        EXPECT_EQ(XLEN(c.value), c.xlen) << c.value.typeLetter();
    }
}

// Just T and .T. in either case count as true. Blanks are not trimmed, so "T " is false.
TEST_F(Conversions, CastLTextsAreExact) {
    struct Case {
        const char* text;
        bool result;
    } cases[] = {
        {"T", true},     {"t", true},  {".T.", true}, {".t.", true}, {"T ", false}, {" T", false},
        {"TRUE", false}, {"Y", false}, {".T", false}, {"", false},   {"1", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CASTL(c.text), c.result) << "'" << c.text << "'";
}

TEST_F(Conversions, CastNOfTextReadsTheLeadingNumber) {
    // Skips leading blanks and stops at the first character that is not part of the number. The
    // decimals come from the digits written, so 12.50 has two.
    EXPECT_EQ(CASTN("  12.50 Stk").value, 12.5);
    EXPECT_EQ(CASTN("  12.50 Stk").decimals, 2);
    EXPECT_EQ(CASTN("abc").value, 0);
    EXPECT_EQ(CASTN(Value(host::Number{2.5, 3})).decimals, 3);
}

TEST_F(Conversions, IsObjectEx) {
    EXPECT_FALSE(ISOBJECTEX(v.nothing));
    EXPECT_FALSE(ISOBJECTEX(v.number));
    EXPECT_FALSE(ISOBJECTEX(v.text));
    EXPECT_FALSE(ISOBJECTEX(v.array));
    EXPECT_FALSE(ISOBJECTEX(v.block));
    // A value that holds an empty object reference counts as no object.
    EXPECT_FALSE(ISOBJECTEX(Value(host::ObjectRef())));
    EXPECT_TRUE(ISOBJECTEX(v.object));  // no Status at all
    // An object that has a status must have status 1 to pass; both 0 and 2 fail.
    EXPECT_TRUE(ISOBJECTEX(Value(host::make<Window>(1))));
    EXPECT_FALSE(ISOBJECTEX(Value(host::make<Window>(0))));  // not created yet
    EXPECT_FALSE(ISOBJECTEX(Value(host::make<Window>(2))));
}

}  // namespace
