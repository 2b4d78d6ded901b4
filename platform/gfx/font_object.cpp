/*
 * Holds a font's attributes and a created flag, which both create calls set on success and destroy
 * clears. The attributes can be read and changed whether or not the font is created. Metrics come
 * out at the scale of the canvas behind the presentation space, or at screen scale when there is
 * none.
 */
#include "platform/gfx/font_object.h"

#include "platform/core/swap_setting.h"
#include "platform/gfx/ps.h"

namespace host {

// Only a weak reference is kept: the presentation space holds its font object by shared_ptr, and a
// strong one back would keep both alive.
FontObject::FontObject(std::shared_ptr<PS> ps) : ps_(ps) {}

bool FontObject::create(std::string_view compoundName) {
    auto font = Font::fromCompoundName(compoundName);
    if (!font)
        return false;
    // A name gives size and face; styles set before creation stay.
    font->bold = font_.bold;
    font->italic = font_.italic;
    font->underline = font_.underline;
    font->strikeOut = font_.strikeOut;
    font_ = *font;
    created_ = true;
    return true;
}

bool FontObject::create() {
    if (font_.face.empty() || font_.points <= 0)
        return false;
    created_ = true;
    return true;
}

// The attributes stay, so create() without a name can bring the same font back.
void FontObject::destroy() {
    created_ = false;
}

std::string FontObject::familyName(std::optional<std::string> v) {
    return swapSetting(font_.face, v);
}

double FontObject::nominalPointSize(std::optional<double> v) {
    return swapSetting(font_.points, v);
}

bool FontObject::bold(std::optional<bool> v) {
    return std::exchange(font_.bold, v.value_or(font_.bold));
}

bool FontObject::italic(std::optional<bool> v) {
    return std::exchange(font_.italic, v.value_or(font_.italic));
}

bool FontObject::underscore(std::optional<bool> v) {
    return std::exchange(font_.underline, v.value_or(font_.underline));
}

bool FontObject::strikeOut(std::optional<bool> v) {
    return std::exchange(font_.strikeOut, v.value_or(font_.strikeOut));
}

FontMetrics FontObject::metrics() const {
    constexpr double kScreen = 96.0 / 72.0;
    auto ps = ps_.lock();
    Canvas* canvas = ps && ps->device() ? ps->device()->canvas() : nullptr;
    if (!canvas || canvas->unitsPerPoint() == kScreen)
        return screenFontMetrics(font_);
    // A font of p points on that canvas covers as many units as one of p * units / screen-units
    // points covers screen pixels.
    Font scaled = font_;
    // On a 0.1 mm page 8 points become 8 * 254 / 96 = 21.17, whose em of 28 pixels then reads as
    // 28 units, 2.8 mm.
    scaled.points = font_.points * canvas->unitsPerPoint() / kScreen;
    return screenFontMetrics(scaled);
}

}  // namespace host
