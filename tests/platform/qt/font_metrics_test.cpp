// Fonts through Qt with the Liberation faces: the face mapping, and metrics that match the
// published metrics of the faces they stand in for (Liberation is metric-compatible with them).

#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/cp850.h"
#include "platform/core/literal.h"
#include "platform/gfx/font.h"

namespace host {
namespace {

TEST(FontNames, CompoundNamesParse) {
    struct Case {
        const char* name;
        bool valid;
        double points;
        const char* face;
    };
    const Case cases[] = {
        {"8.Arial", true, 8, "Arial"},
        {"10.Courier New", true, 10, "Courier New"},
        {"48.Corvane_Elektronik", true, 48, "Corvane_Elektronik"},
        {"7.MS Sans Serif", true, 7, "MS Sans Serif"},
        {"10.Arial ", true, 10, "Arial"},
        {"Arial", false, 0, ""},
        {"10.", false, 0, ""},
        {".Arial", false, 0, ""},
        {"0.Arial", false, 0, ""},
        {"x.Arial", false, 0, ""},
        {"", false, 0, ""},
    };
    for (const auto& c : cases) {
        auto font = Font::fromCompoundName(c.name);
        ASSERT_EQ(font.has_value(), c.valid) << c.name;
        if (!font)
            continue;
        EXPECT_EQ(font->points, c.points) << c.name;
        EXPECT_EQ(font->face, c.face) << c.name;
        EXPECT_FALSE(font->bold);
    }
    EXPECT_EQ(Font::fromCompoundName("10.Courier New")->compoundName(), "10.Courier New");
}

TEST(FontNames, FacesMapToLiberationAndQtFindsThem) {
    struct Case {
        const char* face;
        const char* family;
    };
    const Case cases[] = {
        {"Arial", "Liberation Sans"},         {"arial", "Liberation Sans"},
        {"Helvetica", "Liberation Sans"},     {"Helv", "Liberation Sans"},
        {"MS Sans Serif", "Liberation Sans"}, {"Courier New", "Liberation Mono"},
        {"COURIER NEW", "Liberation Mono"},   {"Times New Roman", "Liberation Serif"},
        {"Wingdings", "Liberation Sans"},     {"Corvane_Elektronik", "Liberation Sans"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(mappedFamily(c.face), c.family) << c.face;
        Font font;
        font.face = c.face;
        // The face Qt really draws with: the loaded Liberation file, not a fontconfig substitute.
        EXPECT_EQ(screenFontMetrics(font).family, c.family) << c.face;
    }
    EXPECT_TRUE(isLogoFace("Corvane_Elektronik"));
    EXPECT_FALSE(isLogoFace("Arial"));
}

TEST(FontMetricsTest, PointsBecomeWholePixelsAt96Dpi) {
    EXPECT_EQ(screenEmPixels(8), 11);  // 10.67
    EXPECT_EQ(screenEmPixels(10), 13);
    EXPECT_EQ(screenEmPixels(7), 9);
    EXPECT_EQ(screenEmPixels(48), 64);
}

TEST(FontMetricsTest, ArialEightPointMatchesTheFacesPublishedMetrics) {
    // Arial: ascender 1854, descender 434 units of a 2048 em; the cell reaches the next whole
    // pixel both ways. At 11 px: 9.96 -> 10 up, 2.33 -> 3 down.
    Font font = *Font::fromCompoundName("8.Arial");
    FontMetrics m = screenFontMetrics(font);
    EXPECT_EQ(m.ascent, int(std::ceil(1854 * 11 / 2048.0)));
    EXPECT_EQ(m.descent, int(std::ceil(434 * 11 / 2048.0)));
    EXPECT_EQ(m.height, 13);
    EXPECT_EQ(m.emSize, 11);
    EXPECT_EQ(m.internalLeading, 2);
    EXPECT_FALSE(m.fixedPitch);
    EXPECT_EQ(m.weight, 400);
    // Letters advance by whole pixels, each rounded from Arial's advance width (units of 2048):
    // H 1479, a 1139, l 455, o 1139, space 569, W 1933, e 1139, t 569. A text is its letters added up.
    int expected = 0;
    for (int units : {1479, 1139, 455, 455, 1139, 569, 1933, 1139, 455, 569})
        expected += int(std::lround(units * 11 / 2048.0));
    EXPECT_EQ(screenTextExtent(font, "Hallo Welt").width, expected);
    EXPECT_EQ(screenTextExtent(font, "W").width, 10);
    // The sample the library sizes lines with gets the whole cell.
    EXPECT_EQ(screenTextExtent(font, "ÄÜWQqg&g~g"_cp).height(), 13);
}

TEST(FontMetricsTest, CourierNewIsFixedPitch) {
    Font font = *Font::fromCompoundName("10.Courier New");
    FontMetrics m = screenFontMetrics(font);
    EXPECT_TRUE(m.fixedPitch);
    // Courier New advances 1229 of 2048 units: 7.8 px at 13 px.
    int w = screenTextExtent(font, "W").width;
    EXPECT_NEAR(w, 1229 * 13 / 2048.0, 0.5);
    for (const char* text : {"i", ".", "M", "ä"})
        EXPECT_EQ(screenTextExtent(font, cp850::fromUtf8(text)).width, w) << text;
    EXPECT_EQ(screenTextExtent(font, "Material").width, 8 * w);
}

TEST(FontMetricsTest, StylesAndSizesChangeTheExtent) {
    Font plain = *Font::fromCompoundName("10.Arial");
    Font bold = plain;
    bold.bold = true;
    EXPECT_GT(screenTextExtent(bold, "Indizierung").width, screenTextExtent(plain, "Indizierung").width);
    EXPECT_EQ(screenFontMetrics(bold).weight, 700);
    Font big = *Font::fromCompoundName("14.Arial");
    EXPECT_GT(screenTextExtent(big, "W").height(), screenTextExtent(plain, "W").height());
    EXPECT_EQ(screenTextExtent(plain, "").width, 0);
}

TEST(FontMetricsTest, TextExtentHookTakesCompoundNames) {
    Size w = textExtent("8.Arial", "W");
    EXPECT_EQ(w, (Size{screenTextExtent(*Font::fromCompoundName("8.Arial"), "W").width, 13}));
    // An invalid name measures in the default font rather than failing.
    EXPECT_EQ(textExtent("Arial", "W"), textExtent("8.Arial", "W"));
    // Code page 850 bytes are measured as the letters they are: "ß" is not two letters.
    EXPECT_EQ(textExtent("10.Courier New", "ß"_cp).width, textExtent("10.Courier New", "s").width);
}

TEST(FontMetricsTest, TextMetricRecordFollowsTheFont) {
    auto arial = textMetricsRecord(*Font::fromCompoundName("8.Arial"));
    FontMetrics m = screenFontMetrics(*Font::fromCompoundName("8.Arial"));
    EXPECT_EQ(arial[0], 13);
    EXPECT_EQ(arial[0], arial[1] + arial[2]);
    EXPECT_EQ(arial[5], m.averageCharWidth);
    EXPECT_EQ(arial[7], 400);
    EXPECT_EQ(arial[18] & 0xF0, 0x20);  // swiss
    EXPECT_EQ(arial[18] & 0x01, 0x01);  // variable pitch
    auto courier = textMetricsRecord(*Font::fromCompoundName("10.Courier New"));
    EXPECT_EQ(courier[18] & 0xF0, 0x30);
    EXPECT_EQ(courier[18] & 0x01, 0);
    EXPECT_EQ(courier[5], courier[6]);  // every letter as wide as the widest
}

}  // namespace
}  // namespace host
