/*
 * Answers how large text is on the screen, through an installed measure or else a built-in one
 * that derives everything from the em size. The current measure is looked up on each query, so a
 * newly installed one counts from the next call; extents answered earlier are not updated.
 */
#include "platform/gfx/text_measure.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace host {
namespace {

class PlainTextMeasure : public TextMeasure {
public:
    FontMetrics metrics(const Font& font) const override {
        FontMetrics m;
        m.emSize = screenEmPixels(font.points);
        m.ascent = m.emSize;
        // Adding 3 before the whole-number division rounds up: an em of 13 gives a descent of 4.
        m.descent = (m.emSize + 3) / 4;
        m.height = m.ascent + m.descent;
        m.internalLeading = m.height - m.emSize;
        m.averageCharWidth = advance(m.emSize);
        m.maxCharWidth = m.averageCharWidth;
        m.weight = font.bold ? 700 : 400;
        m.italic = font.italic;
        m.underline = font.underline;
        m.strikeOut = font.strikeOut;
        m.fixedPitch = true;
        m.family = mappedFamily(font.face);
        return m;
    }

    TextExtent extent(const Font& font, std::string_view cp850Text) const override {
        int em = screenEmPixels(font.points);
        return {advance(em) * int(cp850Text.size()), em, (em + 3) / 4};
    }

private:
    // An em of 13 gives 7.8, rounded to 8 pixels.
    static int advance(int em) { return std::max(1, int(std::lround(em * 0.6))); }
};

std::atomic<const TextMeasure*> installed{nullptr};

const TextMeasure& measure() {
    // Acquire pairs with the release in installTextMeasure, so a measure set up before it was
    // installed is seen complete by other threads.
    const TextMeasure* m = installed.load(std::memory_order_acquire);
    return m ? *m : plainTextMeasure();
}

}  // namespace

void installTextMeasure(const TextMeasure* measure) {
    installed.store(measure, std::memory_order_release);
}

const TextMeasure& plainTextMeasure() {
    static const PlainTextMeasure plain;
    return plain;
}

FontMetrics screenFontMetrics(const Font& font) {
    return measure().metrics(font);
}

TextExtent screenTextExtent(const Font& font, std::string_view cp850Text) {
    return measure().extent(font, cp850Text);
}

Size textExtent(std::string_view compoundFontName, std::string_view cp850Text) {
    // A name that cannot be read as a font is measured in the default font instead of failing.
    Font font = Font::fromCompoundName(compoundFontName).value_or(kDefaultFont);
    TextExtent e = screenTextExtent(font, cp850Text);
    return {e.width, e.height()};
}

}  // namespace host
