#include "platform/db/field_codec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "platform/core/numbers.h"

namespace host::db::test {
namespace {

// Number fields are read without strtod; every text must give exactly what VAL gives, bit for bit.
void expectAsVal(const std::string& text) {
    double direct = decodeNumber(text);
    double reference = val(text).value;
    EXPECT_EQ(std::signbit(direct), std::signbit(reference)) << '"' << text << '"';
    EXPECT_EQ(direct, reference) << '"' << text << '"';
}

TEST(FieldCodecTest, NumberTextsReadAsVal) {
    const char* cases[] = {
        "     12.50",
        "-1234.56",
        "  -0.00",
        "0",
        "",
        "          ",
        "*********",
        "  1.2.3",
        "+7",
        "-",
        ".",
        "-.5",
        "  12 34",
        "12a",
        "0.1",
        "0.3",
        "99999.99",
        "1234567.89",
        "-99999999",
        "00000.07",
        "7.",
        // Mantissas at and past the exact range, and more decimals than a double's exact powers.
        "9007199254740991",
        "9007199254740993",
        "900719925474099.9",
        "12345678901234567890",
        "0.00000000000000000000001",
        "1.0000000000000000000000001",
        "0000000000000000000000012.5",
    };
    for (const char* text : cases)
        expectAsVal(text);
}

TEST(FieldCodecTest, RandomFieldTextsReadAsVal) {
    // What N fields of widths 1-20 hold: right-aligned numbers with 0-15 decimals, signs, blanks.
    std::mt19937_64 random(7);
    for (int i = 0; i < 200000; ++i) {
        int digits = 1 + int(random() % 19);
        int decimals = int(random() % std::min(digits + 1, 16));
        std::string text;
        if (random() % 4 == 0)
            text += '-';
        for (int d = 0; d < digits; ++d) {
            if (d == digits - decimals && decimals > 0)
                text += '.';
            text += char('0' + random() % 10);
        }
        text.insert(0, random() % 5, ' ');
        expectAsVal(text);
        if (HasFailure())
            return;
    }
}

TEST(FieldCodecTest, NumberFieldKeepsItsDecimals) {
    Field price{"PREIS", 'N', 9, 2, 1};
    Value v = decodeField(price, "    12.5 ");
    ASSERT_TRUE(v.isNumber());
    EXPECT_EQ(v.number(), 12.5);
    EXPECT_EQ(v.decimals(), 2);
    EXPECT_EQ(decodeField(price, "*********").number(), 0);
}

}  // namespace
}  // namespace host::db::test
