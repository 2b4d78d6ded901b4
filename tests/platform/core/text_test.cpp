/*
 * Checks the text helpers for trimming, padding and repeating, and the hooks through which text is
 * measured. The helpers depend only on their arguments. The measuring hook is process-wide, so the
 * test that installs one has to remove it again.
 */
#include "platform/core/text.h"

#include <gtest/gtest.h>

#include "platform/core/ui_hooks.h"

namespace host {
namespace {

TEST(Text, TrimsBlanksOnly) {
    struct Case {
        const char* text;
        const char* right;
        const char* left;
        const char* both;
    } cases[] = {
        {"  ab  ", "  ab", "ab  ", "ab"},
        {"", "", "", ""},
        {"   ", "", "", ""},
        {"\tab\r\n", "\tab\r\n", "\tab\r\n", "\tab\r\n"},
        {"a b", "a b", "a b", "a b"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text::trimRight(c.text), c.right);
        EXPECT_EQ(text::trimLeft(c.text), c.left);
        EXPECT_EQ(text::trim(c.text), c.both);
    }
}

// A text that is too long keeps its first characters on either side: padLeft("abcd", 2) gives
// "ab", not "cd". A negative length counts as zero. The byte \x84 takes one place.
TEST(Text, PadsToExactlyTheLength) {
    EXPECT_EQ(text::padLeft("7", 3, '0'), "007");
    EXPECT_EQ(text::padRight("ab", 4), "ab  ");
    EXPECT_EQ(text::padLeft("abcd", 2), "ab");
    EXPECT_EQ(text::padRight("abcd", 2), "ab");
    EXPECT_EQ(text::padRight("ab", -1), "");
    EXPECT_EQ(text::padRight("\x84", 2, '_'), "\x84_");
}

TEST(Text, Replicate) {
    EXPECT_EQ(text::replicate("*", 3), "***");
    EXPECT_EQ(text::replicate("ab", 2), "abab");
    EXPECT_EQ(text::replicate("ab", 0), "");
    EXPECT_EQ(text::replicate("ab", -2), "");
}

TEST(UiHooks, FixedAnswersUntilTheDisplayInstallsItsOwn) {
    // The built-in answer is 7 per character, so three give 21; the height is 16 even for an empty
    // text.
    EXPECT_EQ(ui_hooks::textExtent("abc", "8.Arial").width, 21);
    EXPECT_EQ(ui_hooks::textExtent("", "8.Arial").height, 16);
    EXPECT_FALSE(ui_hooks::shiftDown());
    std::string seenFont;
    // The hook holds a reference to the local seenFont, so it must be gone before the test
    // returns. Its 5 per character gives 20 for "abcd", where the built-in answer would be 28.
    ui_hooks::setTextExtentHook([&](std::string_view t, std::string_view font) {
        seenFont = font;
        return ui_hooks::TextExtent{int(t.size()) * 5, 11};
    });
    EXPECT_EQ(ui_hooks::textExtent("abcd", "10.Courier New").width, 20);
    EXPECT_EQ(seenFont, "10.Courier New");
    // A null hook brings the built-in answer back.
    ui_hooks::setTextExtentHook(nullptr);
    EXPECT_EQ(ui_hooks::textExtent("abc", "8.Arial").width, 21);
}

}  // namespace
}  // namespace host
