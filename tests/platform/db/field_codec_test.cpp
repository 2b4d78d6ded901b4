#include "platform/db/field_codec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>
#include <random>
#include <string>

#include "platform/core/dates.h"
#include "platform/core/error.h"
#include "platform/core/literal.h"
#include "platform/core/numbers.h"
#include "platform/db/db_error.h"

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

// Date fields are read straight from their digits; every text must give what dateFromDtos gives.
TEST(FieldCodecTest, DateBytesReadAsDateFromDtos) {
    Field datum{"DATUM", 'D', 8, 0, 1};
    for (Date d = makeDate(1, 1, 1); d <= makeDate(9999, 12, 31); d.julian += 1) {
        std::string text = dtos(d);
        ASSERT_EQ(decodeField(datum, text).date(), d) << text;
    }
    const char* invalid[] = {
        "        ", "",         "2024012",  "202401011",  "20240230", "20231301",
        "20230001", "20230100", "00000101", "2024-1-1",   "2024010a", "/0240101",
        ":0240101", " 2024010", "2024 101", "\2602401010"};  // the byte 0xB0 (octal 260), then digits
    for (const char* text : invalid) {
        EXPECT_EQ(decodeDate(text), dateFromDtos(text)) << '"' << text << '"';
        EXPECT_TRUE(decodeDate(text).isEmpty()) << '"' << text << '"';
    }
    EXPECT_EQ(decodeDate("20240229"), makeDate(2024, 2, 29));
    EXPECT_TRUE(decodeDate("21000229").isEmpty());
}

// The digits are checked all at once: every byte in every place of a valid date, the bytes next to
// the digits ('/', ':', 0x30 + 16, 0x39 - 16) included, must give what dateFromDtos gives.
TEST(FieldCodecTest, EveryByteInEveryPlaceOfADate) {
    for (size_t at = 0; at < 8; ++at) {
        for (int byte = 0; byte < 256; ++byte) {
            std::string text = "19991231";
            text[at] = char(byte);
            ASSERT_EQ(decodeDate(text), dateFromDtos(text)) << "byte " << byte << " at " << at;
        }
    }
}

// Number fields are written without formatting the double as text; every value must give exactly
// the text STR gives (or, when that does not fit, the width error).
void expectAsStr(double value, uint32_t width, uint32_t decimals) {
    Field f{"N", 'N', width, decimals, 1};
    std::string reference = str(value, int(width), int(decimals));
    std::string direct;
    try {
        direct = encodeField(f, Value(Number{value, int(decimals)}));
    } catch (const Error& e) {
        EXPECT_EQ(e.genCode, gen::kDataWidth);
        direct = std::string(width, '*');
    }
    EXPECT_EQ(direct, reference) << std::setprecision(17) << value << " in N " << width << "," << decimals;
}

TEST(FieldCodecTest, NumbersWriteAsStr) {
    struct Case {
        double value;
        uint32_t width, decimals;
    };
    const Case cases[] = {
        {0, 9, 2},
        {-0.0, 9, 2},
        {12.5, 9, 2},
        {-1234.56, 9, 2},
        {0.125, 6, 2},
        {-0.125, 6, 2},
        {1.005, 6, 2},
        {2.675, 6, 2},
        {0.5, 3, 0},
        {1.5, 3, 0},
        {2.5, 3, 0},
        {-2.5, 3, 0},
        {-0.004, 6, 2},
        {-0.005, 6, 2},
        {9.995, 5, 2},
        {9.995, 6, 2},
        {99999.995, 9, 2},
        {99999.994, 9, 2},
        {99999, 10, 0},
        {123456789, 5, 0},
        {-5, 1, 0},
        {0.00001, 10, 5},
        {0.000015, 10, 5},
        {0.00000999, 12, 8},
        {999999999999999, 20, 0},
        {999999999999999.9, 20, 1},
        {1e15, 20, 0},
        {123456789012345.5, 20, 0},
        {123456789012344.5, 20, 0},
        {0.1 + 0.2, 10, 15},
        {1.0 / 3, 18, 15},
        {2.0 / 3, 18, 15},
        {1e14, 16, 0},
        {9.99999999999999e13, 17, 1},
        {0.3, 3, 1},
        {-0.3, 3, 1},
        {1e-5, 7, 5},
        {1e-6, 8, 6},
        {std::nan(""), 9, 2},
        {HUGE_VAL, 9, 2},
        {5, 0, 0},
        {1234.5678, 12, 20},
    };
    for (const Case& c : cases)
        expectAsStr(c.value, c.width, c.decimals);
}

TEST(FieldCodecTest, RandomNumbersWriteAsStr) {
    std::mt19937_64 random(11);
    for (int i = 0; i < 300000; ++i) {
        uint32_t decimals = uint32_t(random() % 16);
        uint32_t width = decimals + 2 + uint32_t(random() % 19);
        double value;
        switch (i % 5) {
            case 0:  // what a program writes: a decimal number of the field's decimals
                value = double(int64_t(random() % 100000000000)) / std::pow(10.0, double(decimals));
                break;
            case 1:  // halves at the rounding digit
                value = (double(int64_t(random() % 1000000)) + 0.5) / std::pow(10.0, double(random() % 8));
                break;
            case 2:  // any double over the magnitudes
                value = std::ldexp(double(random() >> 11), int(random() % 100) - 100);
                break;
            case 3:  // the results of arithmetic
                value = double(int64_t(random() % 10000000)) / 7.0 * 0.01;
                break;
            default: {  // next to a power of ten, where the first digit moves
                value = std::pow(10.0, double(int(random() % 22) - 6));
                for (int step = int(random() % 7) - 3; step != 0; step += step < 0 ? 1 : -1)
                    value = std::nextafter(value, step < 0 ? 0.0 : HUGE_VAL);
                break;
            }
        }
        if (random() % 3 == 0)
            value = -value;
        expectAsStr(value, width, decimals);
        if (HasFailure())
            return;
    }
}

// A field write goes straight over the record's bytes: only the field's own bytes change, a value
// the field cannot take leaves them as they were, and the answer says whether anything changed.
TEST(FieldCodecTest, WritingOverARecordsFieldTouchesOnlyItsBytes) {
    struct Case {
        Field field;
        std::string before;  // the field's bytes before the write
        Value value;
        std::string after;  // empty: the write is refused (error code in refusal)
        int refusal;
    };
    const Case cases[] = {
        {{"NAME", 'C', 6, 0, 1}, "MEIERX", Value("ABC"), "ABC   ", 0},
        {{"NAME", 'C', 6, 0, 1}, "ABC   ", Value("ABC"), "ABC   ", 0},
        {{"NAME", 'C', 6, 0, 1}, "ABC   ", Value("ABCDEFGH"), "ABCDEF", 0},
        {{"NAME", 'C', 6, 0, 1}, "ABC   ", Value(""), "      ", 0},
        {{"NAME", 'C', 6, 0, 1}, "AB  X ", Value("AB"), "AB    ", 0},
        {{"NAME", 'C', 6, 0, 1}, "AB   X", Value("AB"), "AB    ", 0},
        {{"NAME", 'C', 6, 0, 1}, "ABC   ", Value(5), "", gen::kDataType},
        {{"PREIS", 'N', 9, 2, 1}, "         ", Value(Number{-1234.567, 2}), " -1234.57", 0},
        {{"PREIS", 'N', 9, 2, 1}, "    12.50", Value(Number{12.5, 2}), "    12.50", 0},
        {{"PREIS", 'N', 9, 2, 1}, "    12.50", Value(Number{1234567.0, 2}), "", gen::kDataWidth},
        {{"PREIS", 'N', 9, 2, 1}, "    12.50", Value(Number{1e300, 2}), "", gen::kDataWidth},
        {{"MENGE", 'N', 30, 3, 1},
         std::string(30, ' '),
         Value(Number{7.25, 3}),
         std::string(25, ' ') + "7.250",
         0},
        {{"PREIS", 'N', 9, 2, 1}, "    12.50", Value("12"), "", gen::kDataType},
        {{"DATUM", 'D', 8, 0, 1}, "        ", Value(makeDate(2026, 3, 7)), "20260307", 0},
        {{"DATUM", 'D', 8, 0, 1}, "20260307", Value(Date{}), "        ", 0},
        {{"DATUM", 'D', 8, 0, 1}, "20260307", Value(makeDate(9, 1, 2)), "00090102", 0},
        {{"DATUM", 'D', 8, 0, 1}, "20260307", Value(true), "", gen::kDataType},
        {{"OK", 'L', 1, 0, 1}, " ", Value(true), "T", 0},
        {{"OK", 'L', 1, 0, 1}, "T", Value(false), "F", 0},
        {{"MEMO", 'M', 10, 0, 1}, "          ", Value("x"), "", gen::kUnsupported},
    };
    for (const Case& c : cases) {
        std::string record = "<" + c.before + ">";
        bool changed = false;
        int code = 0;
        try {
            changed = encodeFieldInto(c.field, c.value, record.data() + 1);
        } catch (const Error& e) {
            code = e.genCode;
        }
        SCOPED_TRACE(c.field.name + " " + c.before);
        EXPECT_EQ(code, c.refusal);
        EXPECT_EQ(record, "<" + (c.refusal != 0 ? c.before : c.after) + ">");
        EXPECT_EQ(changed, c.refusal == 0 && c.after != c.before);
        if (c.refusal == 0) {
            EXPECT_EQ(encodeField(c.field, c.value), c.after);
        }
    }
}

// A table in another code page takes the characters that page has, converted, and refuses the
// field write of one it lacks, naming the field: stored as the character it is paired with, Ø
// became ⌐ in a table of code page 437, and a line of a frame became a byte code page 1252 leaves
// undefined, which other tools cannot read. Nothing of the field is written then.
TEST(FieldCodecTest, ATableInAnotherCodePageRefusesACharacterItLacks) {
    struct Case {
        uint8_t mark;
        std::string text;    // code page 850
        std::string stored;  // empty: refused
    };
    const Case cases[] = {
        {0x01, "Müller"_cp, "M\x81ller"},
        {0x01, "Ø-Rohr"_cp, ""},
        {0x01, "§ 3"_cp, ""},
        {0x01, "½ Zoll"_cp, "\xAB Zoll"},
        {0x03, "Müller"_cp, "M\xFCller"},
        {0x03, "Ø-Rohr"_cp, "\xD8-Rohr"},
        {0x03, "§ 3"_cp, "\xA7 3"},
        {0x03, "a─b"_cp, ""},
        {0x03, "a╗b"_cp, ""},
        {0x02, "a╗b Ø"_cp,
         "a\xBB"
         "b \x9D"},
    };
    for (const Case& c : cases) {
        const CodePage& page = *CodePage::ofMark(c.mark);
        Field field{"BEN", 'C', 8, 0, 1};
        field.codePage = page.is850() ? nullptr : &page;
        std::string record = "<ALT     >";
        std::string error;
        try {
            encodeFieldInto(field, Value(c.text), record.data() + 1);
        } catch (const Error& e) {
            error = e.description;
        }
        SCOPED_TRACE(std::to_string(page.number()) + " " + c.text);
        if (c.stored.empty()) {
            EXPECT_NE(error.find("field BEN"), std::string::npos) << error;
            EXPECT_EQ(record, "<ALT     >");
        } else {
            EXPECT_EQ(error, "");
            std::string expected = c.stored;
            expected.resize(8, ' ');
            EXPECT_EQ(record, "<" + expected + ">");
            EXPECT_EQ(page.to850(expected).substr(0, c.text.size()), c.text);
        }
    }
}

}  // namespace
}  // namespace host::db::test
