#include "platform/db/key_encoding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>

#include "platform/core/dates.h"

namespace host::db {
namespace {

TEST(KeyEncoding, ValuesBecomeKeyBytes) {
    struct Case {
        Value value;
        char type;
        int length;
        int decimals;
        std::string key;
    };
    const Case cases[] = {
        {Value("Meier"), 'C', 8, 0, "Meier   "},
        {Value("Meierhofer"), 'C', 5, 0, "Meier"},
        {Value(""), 'C', 3, 0, "   "},
        {Value(makeDate(2024, 3, 9)), 'D', 8, 0, "20240309"},
        {Value(Date{}), 'D', 8, 0, "        "},
        {Value(Number{12.5, 2}), 'N', 8, 2, "00012.50"},
        {Value(Number{0.0, 0}), 'N', 4, 0, "0000"},
        {Value(Number{-0.001, 2}), 'N', 5, 2, "00.00"},
        // Negative: zero-filled behind the sign, then each character c becomes 92 - c
        // ('-' '/', '0' ',', '1' '+', '2' '*', '5' '\'', '9' '#', '.' stays).
        {Value(Number{-12.5, 2}), 'N', 8, 2, "/,,+*.',"},
        {Value(Number{-9.0, 0}), 'N', 3, 0, "/,#"},
        // Too wide for the key: asterisks, as the runtime's STR writes them.
        {Value(Number{123456.0, 0}), 'N', 4, 0, "****"},
        {Value(Number{-123.0, 0}), 'N', 3, 0, "***"},
        // A value of another type counts as the key type's empty value.
        {Value(7), 'C', 2, 0, "  "},
        {Value("x"), 'D', 8, 0, "        "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(encodeKey(c.value, c.type, c.length, c.decimals), c.key) << c.key;
}

TEST(KeyEncoding, NumericKeysSortLikeTheirNumbers) {
    std::mt19937 random(5);
    for (int range : {999999, 999, 9999999}) {
        std::vector<double> numbers = {0.0, -0.01, 0.01};
        for (int i = 0; i < 300; ++i)
            numbers.push_back(std::uniform_int_distribution<int>(-range, range)(random) / 100.0);
        std::vector<std::string> keys;
        for (double n : numbers)
            keys.push_back(encodeKey(Value(Number{n, 2}), 'N', 10, 2));
        std::sort(numbers.begin(), numbers.end());
        std::sort(keys.begin(), keys.end());
        for (size_t i = 0; i < numbers.size(); ++i)
            EXPECT_EQ(keys[i], encodeKey(Value(Number{numbers[i], 2}), 'N', 10, 2));
    }
}

TEST(KeyEncoding, SeekKeysKeepShortTextAndRefuseOtherTypes) {
    struct Case {
        Value value;
        char type;
        int length;
        std::optional<std::string> key;  // nothing: refused
    };
    const Case cases[] = {
        {Value("Mei"), 'C', 8, "Mei"},           {Value("Meierhofer"), 'C', 5, "Meier"},
        {Value(Number{3.0, 0}), 'N', 4, "0003"}, {Value(makeDate(1999, 12, 31)), 'D', 8, "19991231"},
        {Value(5), 'C', 8, std::nullopt},        {Value("5"), 'N', 4, std::nullopt},
        {Value(), 'D', 8, std::nullopt},
    };
    // One key for all, as a work area keeps it: each seek key is written whole over the one before,
    // a refused one leaves it as it was.
    std::string key = "a longer key from an earlier seek";
    for (const Case& c : cases) {
        std::string before = key;
        ASSERT_EQ(encodeSeekKey(c.value, c.type, c.length, 0, key), c.key.has_value()) << c.type;
        EXPECT_EQ(key, c.key.value_or(before)) << c.type;
    }
}

}  // namespace
}  // namespace host::db
