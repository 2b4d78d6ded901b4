#pragma once
// Pictures read from image files, for checking what a canvas wrote.

#include <optional>
#include <string>

#include "platform/gfx/image.h"

namespace host::qt {

// The pixels of a PNG file as opaque 0xFFRRGGBB (transparency dropped); nothing when the file
// cannot be read or is no PNG.
std::optional<Image> readPng(const std::string& path);
// Writes a picture as a PNG file; false when the file cannot be written.
bool writePng(const Image& image, const std::string& path);

}  // namespace host::qt
