#pragma once
// A picture in memory: the pixels of a bitmap from the resources, or a copy of a canvas.

#include <cstdint>
#include <vector>

#include "platform/gfx/palette.h"

namespace host {

// Pixels are 0xAARRGGBB, stored row by row from the top row down, as image files hold them.
// Drawing coordinates (y up) address row height - 1 - y; pixelAt does that conversion.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    Image() = default;
    Image(int w, int h, std::uint32_t fill = 0xFFFFFFFF)
        : width(w), height(h), pixels(std::size_t(w) * h, fill) {}

    bool isNull() const { return width <= 0 || height <= 0; }
    // The pixel at x, y counted from the lower-left corner; the caller keeps x, y inside.
    std::uint32_t pixelAt(int x, int y) const { return pixels[std::size_t(height - 1 - y) * width + x]; }
    void setPixelAt(int x, int y, std::uint32_t argb) {
        pixels[std::size_t(height - 1 - y) * width + x] = argb;
    }
    Rgb rgbAt(int x, int y) const { return Rgb::fromPacked(pixelAt(x, y) & 0xFFFFFF); }
};

}  // namespace host
