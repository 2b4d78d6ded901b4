#include "platform/gfx/palette.h"

#include <array>

namespace host {

namespace {

constexpr std::array<std::uint32_t, 16> kPalette = {
    0xFFFFFF,  // 0 background
    0x0000FF,  // 1 blue
    0xFF0000,  // 2 red
    0xFF00FF,  // 3 pink
    0x00FF00,  // 4 green
    0x00FFFF,  // 5 cyan
    0xFFFF00,  // 6 yellow
    0x000000,  // 7 neutral
    0x808080,  // 8 dark grey
    0x000080,  // 9 dark blue
    0x800000,  // 10 dark red
    0x800080,  // 11 dark pink
    0x008000,  // 12 dark green
    0x008080,  // 13 dark cyan
    0x808000,  // 14 brown
    0xC0C0C0,  // 15 pale grey
};

}  // namespace

std::optional<Rgb> paletteColor(int number) {
    if (number == kColorNone)
        return std::nullopt;
    if (number == kColorWhite || number == kColorSystemWindow)
        return Rgb{255, 255, 255};
    if (number >= 0 && number < int(kPalette.size()))
        return Rgb::fromPacked(kPalette[number]);
    return Rgb{0, 0, 0};
}

}  // namespace host
