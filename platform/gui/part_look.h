#pragma once
// Drawing shared by the input parts, so that entries, lists, boxes and menus look alike: the
// sunken field, the focus rectangle, captions with a marked hot-key character, and the caret.

#include <string>
#include <string_view>

#include "platform/gfx/geometry.h"
#include "platform/gfx/ps.h"

namespace host {

class Window;

// The field background of entries and lists.
inline constexpr int kFieldColor = kColorSystemWindow;
// Marked text: white on dark blue.
inline constexpr int kMarkColor = kColorDarkBlue;
inline constexpr int kMarkTextColor = kColorWhite;
// Text of a disabled part.
inline constexpr int kDisabledTextColor = kColorDarkGray;

// Makes the window's font current in ps.
void usePartFont(PS& ps, const Window& w);
// Height of a text line in the current font, and the distance of the base line above the cell's
// bottom.
int lineHeight(const PS& ps);
int descent(const PS& ps);
// Width of a text in the current font.
int textWidth(const PS& ps, std::string_view cp850Text);

// A two-pixel sunken frame around the whole area, filled with `fill` inside.
void drawSunkenField(PS& ps, Size size, int fill);
// A dotted rectangle, the look of the keyboard focus.
void drawFocusRect(PS& ps, const Rect& r);
// A raised face with a one-pixel light and dark edge, as buttons have.
void drawRaisedFace(PS& ps, const Rect& r, bool pressed);

// A caption without its hot-key mark ("~" or "&" before the character; "&&" and "~~" stand for
// the character itself) and the 0-based index of the marked character, or -1.
struct CaptionText {
    std::string text;
    int marked = -1;
};
CaptionText parseCaption(std::string_view caption);
// The hot-key character of a caption in upper case, or 0.
unsigned char captionHotKey(std::string_view caption);

// Draws a caption with its base line at `baseline`, underlining the marked character.
void drawCaption(PS& ps, const CaptionText& caption, int x, int baseline, int color);

}  // namespace host
