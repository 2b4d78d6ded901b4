/*
 * Parses and writes compound font names, and turns a requested face and point size into screen
 * terms: an em size in pixels, a Liberation family and a 20-field metric record. The functions
 * share no state. Measuring is left to screenFontMetrics, whose result textMetricsRecord packs.
 */
#include "platform/gfx/font.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/core/cp850.h"

namespace host {
// The first dot splits the name, so a face may itself contain dots. Blanks are dropped before the
// size and after the face; one between size and dot fails the parse.
std::optional<Font> Font::fromCompoundName(std::string_view name) {
    auto dot = name.find('.');
    if (dot == std::string_view::npos || dot == 0)
        return std::nullopt;
    std::string_view sizeText = name.substr(0, dot);
    while (!sizeText.empty() && sizeText.front() == ' ')
        sizeText.remove_prefix(1);
    int size = 0;
    auto [end, ec] = std::from_chars(sizeText.data(), sizeText.data() + sizeText.size(), size);
    // The number must use up the whole size text: "8x.Arial" stops at the x and fails. A size too
    // large for an int fails through ec.
    if (ec != std::errc() || end != sizeText.data() + sizeText.size() || size <= 0)
        return std::nullopt;
    std::string_view face = name.substr(dot + 1);
    while (!face.empty() && face.back() == ' ')
        face.remove_suffix(1);
    if (face.empty())
        return std::nullopt;
    Font font;
    font.face = std::string(face);
    font.points = size;
    return font;
}

std::string Font::compoundName() const {
    char size[32];
    std::snprintf(size, sizeof size, "%g", points);
    return std::string(size) + "." + face;
}

// 10 points give 13.33 and so 13 pixels; the floor of 1 keeps a tiny size from rounding to an em
// of 0.
int screenEmPixels(double points) {
    return std::max(1, int(std::lround(points * 96.0 / 72.0)));
}

std::string mappedFamily(std::string_view face) {
    std::string f = cp850::lower(face);
    while (!f.empty() && f.back() == ' ')
        f.pop_back();
    if (f == "courier new" || f == "courier")
        return "Liberation Mono";
    if (f == "times new roman" || f == "times")
        return "Liberation Serif";
    return "Liberation Sans";
}

bool isLogoFace(std::string_view face) {
    return cp850::lower(face) == "corvane_elektronik";
}

std::array<std::int32_t, 20> textMetricsRecord(const Font& font) {
    FontMetrics m = screenFontMetrics(font);
    // Pitch and family: the low bit set means variable pitch (sic), 2 vector, 4 TrueType; the
    // family in the high nibble: roman 0x10, swiss 0x20, modern (fixed pitch) 0x30.
    std::string family = mappedFamily(font.face);
    // A variable-pitch Arial packs to 0x20 | 0x01 | 0x02 | 0x04 = 0x27, a fixed-pitch Courier New
    // to 0x36.
    int familyBits = family == "Liberation Mono" ? 0x30 : family == "Liberation Serif" ? 0x10 : 0x20;
    int pitchAndFamily = familyBits | (m.fixedPitch ? 0 : 0x01) | 0x02 | 0x04;
    return {m.height,
            m.ascent,
            m.descent,
            m.internalLeading,
            m.externalLeading,
            m.averageCharWidth,
            m.maxCharWidth,
            m.weight,
            0,
            96,
            96,
            32,
            255,
            31,
            32,
            m.italic,
            m.underline,
            m.strikeOut,
            pitchAndFamily,
            0};
}

}  // namespace host
