#include "platform/db/code_page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/db/collation.h"

namespace host::db {
namespace {

TEST(CodePage, EachMarkNamesItsPageAndOthersAreNotServed) {
    struct Case {
        uint8_t mark;
        int page;  // 0: not served
    };
    const Case cases[] = {{0x00, 850}, {0x02, 850},  {0x10, 850},  {0x37, 850},  {0x01, 437},
                          {0x0F, 437}, {0x03, 1252}, {0x57, 1252}, {0x58, 1252}, {0x04, 0},
                          {0x1F, 0},   {0x64, 0},    {0xC8, 0},    {0xFF, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mark));
        const CodePage* page = CodePage::ofMark(c.mark);
        EXPECT_EQ(page ? page->number() : 0, c.page);
    }
}

// Every byte of a page reads as one byte of 850 and is written back as itself; a character both
// pages have is itself in 850.
TEST(CodePage, BytesConvertBothWaysWithoutLoss) {
    struct Known {
        uint8_t byte;
        uint8_t in850;
    };
    struct Case {
        uint8_t mark;
        std::vector<Known> known;  // ä, ß, Ä, ü, é
    };
    const Case cases[] = {
        {0x03, {{0xE4, 0x84}, {0xDF, 0xE1}, {0xC4, 0x8E}, {0xFC, 0x81}, {0xE9, 0x82}}},
        {0x01, {{0x84, 0x84}, {0xE1, 0xE1}, {0x8E, 0x8E}, {0x81, 0x81}, {0x82, 0x82}}},
        {0x02, {{0x84, 0x84}, {0xE1, 0xE1}, {0x8E, 0x8E}, {0x81, 0x81}, {0x82, 0x82}}},
    };
    for (const Case& c : cases) {
        const CodePage& page = *CodePage::ofMark(c.mark);
        SCOPED_TRACE(page.number());
        std::vector<bool> seen(256, false);
        for (unsigned b = 0; b < 256; ++b) {
            uint8_t in850 = page.to850(uint8_t(b));
            EXPECT_FALSE(seen[in850]) << "two bytes read as " << int(in850);
            seen[in850] = true;
            EXPECT_EQ(page.from850(in850), b);
            if (b < 0x80) {
                EXPECT_EQ(in850, b);
            }
        }
        for (const Known& k : c.known) {
            EXPECT_EQ(page.to850(k.byte), k.in850);
        }
        EXPECT_EQ(page.to850(std::string("Wei\xDF")), page.number() == 1252 ? "Wei\xE1" : "Wei\xDF");
    }
}

// The German order of a table in another page puts that page's umlauts and ß after their letters.
TEST(CodePage, TheGermanOrderPlacesThePagesOwnLetters) {
    const CollationTable& ansi = collationTable(Collation::German, *CodePage::ofMark(0x03));
    // Windows ANSI: Ä 0xC4, ä 0xE4, ß 0xDF, ü 0xFC; é 0xE9 and the euro sign 0x80 follow the letters.
    std::vector<std::string> words = {"b", "\xE4", "a",    "t", "\xDF", "s",    "v", "\xFC",
                                      "u", "B",    "\xC4", "A", "\xE9", "\x80", "z"};
    std::sort(words.begin(), words.end(),
              [&](const std::string& x, const std::string& y) { return ansi.compare(x, y) < 0; });
    std::vector<std::string> expected = {"A", "\xC4", "B",    "a", "\xE4", "b",    "s",   "\xDF",
                                         "t", "u",    "\xFC", "v", "z",    "\x80", "\xE9"};
    EXPECT_EQ(words, expected);
    // Byte order is the file's bytes, whatever the page.
    EXPECT_EQ(&collationTable(Collation::Bytes, *CodePage::ofMark(0x03)), &collationTable(Collation::Bytes));
}

}  // namespace
}  // namespace host::db
