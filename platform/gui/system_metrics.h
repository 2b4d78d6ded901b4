#pragma once
// Sizes of the host-drawn window decorations, in pixels at 96 dpi.

namespace host::metrics {

// Height of a title bar (the system metric "caption height"): 19 unless a test set another.
int captionHeight();
// Width of a frame's border for a border type: 4 for sizing borders (2, 5), 3 for dialog
// borders (1, 4), 1 for thin ones (3, 11), 0 for none (0 and unknown types).
int borderWidth(int border);
bool sizingBorder(int border);
// Height of a menu bar.
constexpr int kMenuBarHeight = 20;
// Width of a scroll bar and of its arrow buttons.
constexpr int kScrollBarWidth = 15;
// Size of a minimised child frame's title (its width).
constexpr int kMinimizedWidth = 160;
// Lines or rows a notch of the mouse wheel scrolls, as desktop systems have it by default.
constexpr int kWheelLines = 3;

}  // namespace host::metrics

namespace host::test {
void setCaptionHeight(int pixels);
}  // namespace host::test
