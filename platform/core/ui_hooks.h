#pragma once
// Questions the base services ask of the display: text metrics and the state of the Shift and Ctrl
// keys. The core cannot reach the GUI platform (it links nothing of it), so the GUI platform
// answers through these hooks: it installs its functions once the display exists (at start-up,
// and in tests that bring up the offscreen display), and may put the defaults back by installing
// an empty function.
//
// Until a hook is installed it answers the fixed values documented below, so code and tests that
// run without a display get stable, plausible numbers.
//
// The setters and queries may be called from any thread; a query runs the installed function on
// the calling thread, outside the hooks' lock, so the function must be thread-safe itself.

#include <array>
#include <cstdint>
#include <functional>
#include <string_view>

namespace host::ui_hooks {

// Width and height in pixels of a text drawn in a font.
struct TextExtent {
    int width = 0;
    int height = 0;
};

// The text metrics record of a device context, in record order: height, ascent, descent,
// internal leading, external leading, average character width, maximum character width, weight,
// overhang, digitized aspect x, digitized aspect y, then the single bytes first character,
// last character, default character, break character, italic, underlined, struck out,
// pitch and family, character set.
using TextMetrics = std::array<int32_t, 20>;

// text: code page 850; font: a compound name "8.Arial" (point size, ".", face).
using TextExtentHook = std::function<TextExtent(std::string_view text, std::string_view font)>;
// window: a window handle, 0 for the screen; the metrics of the font a fresh context holds.
using TextMetricsHook = std::function<TextMetrics(int64_t window)>;
// True while the key is down at this moment.
using KeyStateHook = std::function<bool()>;

void setTextExtentHook(TextExtentHook hook);
void setTextMetricsHook(TextMetricsHook hook);
void setShiftStateHook(KeyStateHook hook);
void setCtrlStateHook(KeyStateHook hook);

// Default: 7 pixels per character wide (a blank counts), 16 high; "" is {0, 16}.
TextExtent textExtent(std::string_view text, std::string_view font);

// Default: the system font of a 96 dpi screen: height 16, ascent 13, descent 3, internal leading
// 3, external leading 0, average width 7, maximum width 14, weight 400, overhang 0, aspect 96 × 96,
// characters 32 to 255, default 31, break 32, not italic, underlined or struck out,
// pitch and family 34 (variable pitch, swiss), character set 0.
TextMetrics textMetrics(int64_t window);

// Default: not down.
bool shiftDown();
bool ctrlDown();

}  // namespace host::ui_hooks
