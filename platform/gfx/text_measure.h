#pragma once
// How text is measured on the screen. The display's layer (platform/qt) installs the measure of
// the faces it draws with when the program starts, and tests that lay text out as the screen does
// install it too. Without one a plain fixed-width measure answers, so that layouts made without a
// display (headless tools and tests) still come out whole and the same on every machine.

#include <string_view>

#include "platform/gfx/font.h"

namespace host {

class TextMeasure {
public:
    virtual ~TextMeasure() = default;
    // Metrics of a font on the screen (96 dpi, whole pixels).
    virtual FontMetrics metrics(const Font& font) const = 0;
    // Extent of a code page 850 text in a font on the screen; every character counts, blanks too.
    virtual TextExtent extent(const Font& font, std::string_view cp850Text) const = 0;
};

// Installs the measure the screen's text goes by; it must live as long as the process. Null puts
// the plain measure back. Safe from any thread.
void installTextMeasure(const TextMeasure* measure);

// The measure with none installed: each character of a font 0.6 of its em wide (at least a
// pixel), the ascent one em and the descent a quarter em, both rounded up; fixed pitch.
const TextMeasure& plainTextMeasure();

}  // namespace host
