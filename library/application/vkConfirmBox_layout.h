#pragma once
// The confirmation box's text and geometry: the text as measured lines, their positions, the
// drawing of the text into a retained graphic segment, and the placement over the owner.
// Positions are {x, y} from the lower-left corner, y up; values stay unrounded.
// GUI thread only, host lock held.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/value.h"
#include "platform/gui/screen_areas.h"
#include "platform/gui/window_geometry.h"

namespace host {
class Dialog;
class PS;
}  // namespace host

struct ConfirmLine {
    host::PointF pos;
    std::string text;
    double width = 0;
    double height = 0;
};

// One per box. The segment holds the drawn text once the box has been painted (0 before); the box
// releases it when it ends.
struct ConfirmText {
    std::shared_ptr<host::PS> ps;
    int segment = 0;
    std::vector<ConfirmLine> lines;  // top line first
    host::Array attrs;               // the string attributes: colour 1, the rest the host's defaults
    // The text's own lines, as PREPARETEXT made them; `lines` may break the wider ones (fitLines).
    std::vector<std::string> textLines;
};

// The width and height of a text in the presentation space's current font.
host::SizeF measureText(const host::PS& ps, const std::string& text);

// Makes the record anew from a text (";" and carriage return break lines, a line feed does not),
// an array of lines, or anything else (no lines). Blank lines become " ". Answers {widest line,
// sum of the line heights plus 2 each}.
host::SizeF PREPARETEXT(const std::shared_ptr<host::PS>& ps, ConfirmText& record, const host::Value& text);
// Breaks each line wider than `width` after its last blank that fits, inside a word only where the
// word alone is wider, the blanks at a break left out; the text's own lines stay in textLines.
// Answers {widest line, sum of the line heights plus 2 each}, as PREPARETEXT does. A record without
// a presentation space is left as it is.
host::SizeF fitLines(ConfirmText& record, double width);
// Moves a box on the desktop so that it lies whole within a work area (a monitor's, less its
// panels) where it can: a box taller than that keeps its title bar in sight.
void keepOnDesktop(const std::shared_ptr<host::Dialog>& box, const host::ScreenRectF& work);
// Places the lines: the bottom line at the origin's y, each above it its height + 2 higher; centred
// within the text width when the icon argument is nothing, else left-aligned at the origin's x.
void ADJUSTPOS(host::PointF origin, host::SizeF size, ConfirmText& record, const host::Value& icon);
// Draws the text: recorded into a segment on the first call, replayed afterwards.
void REPAINT(ConfirmText& record);
// Moves the box to a position, or centred over its owner: in the owner's coordinates, carried up
// the owner's parents to the desktop, with a quarter of each dialog's frame width added.
void MOVETOOWNER(const std::shared_ptr<host::Dialog>& box, std::optional<host::PointF> pos = {});
// The position that centres a size in an outer size, truncated toward zero (negative when larger).
host::PointF CENTERPOS(host::SizeF size, host::SizeF outer);

// The text of the innermost confirmation box being shown, or nothing (for tests).
std::shared_ptr<const ConfirmText> ConfirmBoxText();
