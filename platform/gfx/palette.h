#pragma once
// The host palette: the colour numbers the runtime and the library pass around (pp 4, attribute
// arrays, SetColorBG) and the RGB values they stand for.

#include <cstdint>
#include <optional>

namespace host {

struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
    // 0xRRGGBB
    constexpr std::uint32_t packed() const { return (std::uint32_t(r) << 16) | (std::uint32_t(g) << 8) | b; }
    static constexpr Rgb fromPacked(std::uint32_t v) {
        return {std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v)};
    }
};

// Colour numbers with a name in the runtime's palette.
inline constexpr int kColorNone = -255;         // transparent: nothing is painted
inline constexpr int kColorSystemWindow = -47;  // background of entries and lists
inline constexpr int kColorWhite = -2;
inline constexpr int kColorBackground = 0;  // the presentation space's background
inline constexpr int kColorBlue = 1;
inline constexpr int kColorRed = 2;
inline constexpr int kColorPink = 3;
inline constexpr int kColorGreen = 4;
inline constexpr int kColorCyan = 5;
inline constexpr int kColorYellow = 6;
inline constexpr int kColorNeutral = 7;  // black: the default colour of lines, areas and text
inline constexpr int kColorDarkGray = 8;
inline constexpr int kColorDarkBlue = 9;
inline constexpr int kColorDarkRed = 10;
inline constexpr int kColorDarkPink = 11;
inline constexpr int kColorDarkGreen = 12;
inline constexpr int kColorDarkCyan = 13;
inline constexpr int kColorBrown = 14;
inline constexpr int kColorPaleGray = 15;  // face of dialogs, buttons and status fields

// The RGB of a colour number; nothing for kColorNone (transparent). Numbers outside the table
// answer black, so a stray number still draws visibly instead of vanishing.
std::optional<Rgb> paletteColor(int number);

}  // namespace host
