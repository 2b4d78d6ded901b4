#include "platform/db/code_page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "platform/db/collation.h"
#include "tests/platform/db/db_test_support.h"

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

// Every byte of each page against Python's codecs, which nobody here wrote: a character both
// pages have reads as its byte of 850 and is written back as itself; the bytes of characters 850
// lacks (and those the page leaves undefined) read, in byte order, as the bytes of the characters
// only 850 has, in byte order.
TEST(CodePage, EveryByteReadsAsAnIndependentConversionGivesIt) {
    // Lines "common PAGE BYTE BYTE850", "only PAGE BYTE" (not in 850), "only850 PAGE BYTE850".
    const std::string table = test::runProgram({"python3", "-c", R"PY(
for page in ('cp437', 'cp850', 'cp1252'):
    for b in range(128, 256):
        try:
            c = bytes([b]).decode(page)
        except UnicodeDecodeError:
            print('only', page, b)
            continue
        try:
            print('common', page, b, c.encode('cp850')[0])
        except UnicodeEncodeError:
            print('only', page, b)
        try:
            bytes([b]).decode('cp850').encode(page)
        except UnicodeEncodeError:
            print('only850', page, b)
)PY"});
    struct Page {
        const char* name;
        uint8_t mark;
    };
    for (const Page& p : {Page{"cp437", 0x01}, Page{"cp850", 0x02}, Page{"cp1252", 0x03}}) {
        SCOPED_TRACE(p.name);
        const CodePage& page = *CodePage::ofMark(p.mark);
        std::vector<unsigned> only, only850;
        int common = 0;
        std::istringstream lines(table);
        std::string kind, name;
        unsigned byte = 0;
        while (lines >> kind >> name >> byte) {
            unsigned in850 = 0;
            if (kind == "common")
                lines >> in850;
            if (name != p.name)
                continue;
            if (kind == "common") {
                ++common;
                EXPECT_EQ(unsigned(page.to850(uint8_t(byte))), in850) << "byte " << byte;
                EXPECT_EQ(unsigned(page.from850(uint8_t(in850))), byte) << "byte " << byte;
            } else {
                (kind == "only" ? only : only850).push_back(byte);
            }
        }
        ASSERT_EQ(common + only.size(), 128u);
        ASSERT_EQ(only.size(), only850.size());
        for (size_t i = 0; i < only.size(); ++i)
            EXPECT_EQ(unsigned(page.to850(uint8_t(only[i]))), only850[i]) << "byte " << only[i];
        for (unsigned b = 0; b < 0x80; ++b)
            EXPECT_EQ(unsigned(page.to850(uint8_t(b))), b);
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
