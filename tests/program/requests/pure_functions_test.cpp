// The remark's hard lines and the price comparison, on their own.

#include <gtest/gtest.h>

#include <vector>

#include "program/requests/offer_prices.h"
#include "program/requests/remark_wrap.h"

namespace vorovoz {
namespace {

// Display lines given by their first positions (1-based), as an entry would report them.
LineModel linesStartingAt(std::vector<int> starts) {
    // Both functions hold their own copy of starts, so the model outlives the argument. A line
    // number past the end gets the last start; line numbers begin at 1.
    return {[starts](int pos) {
                int line = 1;
                for (std::size_t i = 0; i < starts.size(); ++i)
                    if (pos >= starts[i])
                        line = int(i) + 1;
                return line;
            },
            [starts](int line) { return starts[std::size_t(std::min<int>(line, int(starts.size())) - 1)]; }};
}

TEST(RemarkWrap, EveryDisplayLineEndsWithOneLineBreak) {
    // The blank at a wrap stays before its break, while blanks ending the text are dropped. In the
    // second case start 9 lies just past the eight characters, and that empty last line is not
    // counted. Blank text stores nothing yet counts as one line.
    struct Case {
        const char* text;
        std::vector<int> starts;
        const char* stored;
        int lines;
    } cases[] = {
        {"one two three", {1, 5, 9}, "one \r\ntwo \r\nthree\r\n", 3},
        {"ab\r\ncd\r\n", {1, 5, 9}, "ab\r\ncd\r\n", 2},
        {"ab\r\ncd   ", {1, 5}, "ab\r\ncd\r\n", 2},
        {"single", {1}, "single\r\n", 1},
        {"   ", {1}, "", 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hardWrap(c.text, linesStartingAt(c.starts)), c.stored) << c.text;
        EXPECT_EQ(remarkLineCount(c.text, linesStartingAt(c.starts)), c.lines) << c.text;
    }
}

TEST(PriceComparison, CostOfTheComparisonQuantityWithAndWithoutTools) {
    // The price is per 100 pieces: 2.5 * 200 / 100 = 5, plus 100 for tools = 105.
    PriceComparison c = comparePrice(2.5, 200, 100);
    EXPECT_DOUBLE_EQ(c.cost, 5);
    EXPECT_DOUBLE_EQ(c.costWithTool, 105);
    EXPECT_DOUBLE_EQ(comparePrice(0.49, 100, 0).cost, 0.49);
}

TEST(PriceComparison, EntriesAreReadInGermanNotationAndCaptionsRoundToWholeUnits) {
    // Dots group thousands and the comma starts the decimals; empty or non-numeric text reads as
    // 0.
    struct Case {
        const char* shown;
        bool decimals;
        double value;
    } cases[] = {{"  1.234,50", true, 1234.5},
                 {"     2,50", true, 2.5},
                 {"        200", false, 200},
                 {" 1.000.000", false, 1000000},
                 {"", true, 0},
                 {"abc", true, 0}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(entryNumber(c.shown, c.decimals), c.value) << c.shown;
    EXPECT_EQ(costCaption(0.49), "          0");
    EXPECT_EQ(costCaption(12345.5), "     12.346");
    EXPECT_EQ(costCaption(999999999), "999.999.999");
    EXPECT_EQ(costCaption(1e9), std::string(11, '*'));
}

}  // namespace
}  // namespace vorovoz
