#pragma once
// Fonts as the runtime names them: a compound name "size.face" in points ("8.Arial",
// "10.Courier New"), mapped to the Liberation faces. Text is measured by the installed text
// measure (gfx/text_measure.h): the display's own once it is installed, else a plain one.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/gfx/geometry.h"

namespace host {

// A requested font: the face as named by the caller and the size in points.
struct Font {
    std::string face = "Arial";
    double points = 8;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;

    // "8.Arial" -> {Arial, 8}. Nothing for a name without a positive size, a "." or a face.
    static std::optional<Font> fromCompoundName(std::string_view name);
    // The compound name of size and face ("8.Arial"); styles are not part of it.
    std::string compoundName() const;

    friend bool operator==(const Font&, const Font&) = default;
};

// The font the runtime gives a window or presentation space that names none.
inline const Font kDefaultFont{};

// Extent of a text in device units, from the start of its base line.
struct TextExtent {
    int width = 0;    // horizontal advance, where the next text would start
    int ascent = 0;   // from the base line up to the top of the font's cell
    int descent = 0;  // from the base line down to the bottom of the font's cell
    int height() const { return ascent + descent; }
    friend bool operator==(const TextExtent&, const TextExtent&) = default;
};

// Metrics of a font as the window system's text-metric query reports them, in pixels at 96 dpi.
struct FontMetrics {
    int height = 0;  // ascent + descent
    int ascent = 0;
    int descent = 0;
    int internalLeading = 0;  // height minus the em size
    int externalLeading = 0;  // extra space the face asks for between lines
    int averageCharWidth = 0;
    int maxCharWidth = 0;
    int weight = 400;  // 400 normal, 700 bold
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    bool fixedPitch = false;
    int emSize = 0;      // the nominal height in pixels (points at 96 dpi, rounded)
    std::string family;  // the face actually used ("Liberation Sans")
};

// The pixel size of the em square of a font of `points` on a 96 dpi screen, rounded as the
// window system rounds a nominal height (8 pt -> 11 px).
int screenEmPixels(double points);

// The installed face that stands for a requested face: Arial, Helvetica, Helv and MS Sans Serif ->
// "Liberation Sans"; Courier New -> "Liberation Mono"; Times New Roman -> "Liberation Serif";
// anything unknown -> "Liberation Sans". Case does not matter.
std::string mappedFamily(std::string_view face);

// True for the logo face, whose letter "a" draws the logo picture.
bool isLogoFace(std::string_view face);

// Metrics and text extents on the screen (96 dpi, whole pixels), by the installed text measure;
// safe from any thread under the host lock.
FontMetrics screenFontMetrics(const Font& font);
TextExtent screenTextExtent(const Font& font, std::string_view cp850Text);

// Width and height (ascent + descent) of a text in the font of a compound name, in screen
// pixels; an invalid name measures in the default font. For the text-metric hooks of the library.
Size textExtent(std::string_view compoundFontName, std::string_view cp850Text);

// The 20 fields of the window system's text-metric record for a font, in its order: height,
// ascent, descent, internal leading, external leading, average width, maximum width, weight,
// overhang, digitised aspect x and y, first, last, default and break character, italic,
// underlined, struck out, pitch and family, character set.
std::array<std::int32_t, 20> textMetricsRecord(const Font& font);

}  // namespace host
