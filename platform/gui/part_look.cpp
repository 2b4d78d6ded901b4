/*
 * Supplies the measuring and drawing that parts share, working on the presentation space it is
 * handed and keeping no state of its own. Text is measured in the font currently set there, so
 * usePartFont() has to come before the measuring calls. Captions pass through parseCaption(),
 * whose result gives both the hot key and the underline, so the two agree. The y axis points up.
 */
#include "platform/gui/part_look.h"

#include "platform/core/cp850.h"
#include "platform/gui/window.h"

namespace host {

// A font name that cannot be parsed falls back to the default font.
void usePartFont(PS& ps, const Window& w) {
    ps.setFont(Font::fromCompoundName(w.fontCompoundName()).value_or(kDefaultFont));
}

int lineHeight(const PS& ps) {
    TextBox tb = ps.queryTextBox("Ag");
    return tb[0].y - tb[1].y;
}

// The box's lower edge lies below the baseline at a negative y; a caller adds the result to a
// row's bottom to get the baseline.
int descent(const PS& ps) {
    TextBox tb = ps.queryTextBox("Ag");
    return -tb[1].y;
}

int textWidth(const PS& ps, std::string_view cp850Text) {
    if (cp850Text.empty())
        return 0;
    TextBox tb = ps.queryTextBox(cp850Text);
    return tb[4].x - tb[0].x;
}

// Lines without a start point continue from the end of the previous one, so their order must be
// kept. The white edge stops at x 1, which leaves the lower left corner dark.
void drawSunkenField(PS& ps, Size size, int fill) {
    double x2 = size.width - 1, y2 = size.height - 1;
    ps.setAreaColor(fill);
    ps.box({0, 0}, {x2, y2}, kBoxFill);
    ps.setLineColor(kColorDarkGray);
    ps.drawLine(PointF{0, 0}, PointF{0, y2});
    ps.drawLine(std::nullopt, PointF{x2, y2});
    ps.setLineColor(kColorNeutral);
    ps.drawLine(PointF{1, 1}, PointF{1, y2 - 1});
    ps.drawLine(std::nullopt, PointF{x2 - 1, y2 - 1});
    ps.setLineColor(kColorWhite);
    ps.drawLine(PointF{x2, y2 - 1}, PointF{x2, 0});
    ps.drawLine(std::nullopt, PointF{1, 0});
    ps.setLineColor(kColorPaleGray);
    ps.drawLine(PointF{x2 - 1, y2 - 2}, PointF{x2 - 1, 1});
    ps.drawLine(std::nullopt, PointF{2, 1});
}

void drawFocusRect(PS& ps, const Rect& r) {
    // Restores the line attributes on return, unlike the other helpers here, which leave their
    // colours set.
    PS::StateSaver keep(ps);
    ps.setLineAttributes({Value(kColorNeutral), Value(), Value(0), Value(kLineTypeDot)});
    ps.box({double(r.x1), double(r.y1)}, {double(r.x2), double(r.y2)}, kBoxOutline);
}

void drawRaisedFace(PS& ps, const Rect& r, bool pressed) {
    ps.setAreaColor(kColorPaleGray);
    ps.box({double(r.x1), double(r.y1)}, {double(r.x2), double(r.y2)}, kBoxFill);
    ps.setLineColor(pressed ? kColorDarkGray : kColorWhite);
    ps.drawLine(PointF{double(r.x1), double(r.y1)}, PointF{double(r.x1), double(r.y2)});
    ps.drawLine(std::nullopt, PointF{double(r.x2), double(r.y2)});
    ps.setLineColor(pressed ? kColorWhite : kColorNeutral);
    ps.drawLine(PointF{double(r.x2), double(r.y2 - 1)}, PointF{double(r.x2), double(r.y1)});
    ps.drawLine(std::nullopt, PointF{double(r.x1 + 1), double(r.y1)});
}

// "Save ~As" gives the text "Save As" with mark 5. A doubled sign stands for itself, a sign at the
// very end is kept as text, and after the first mark further ones are dropped.
CaptionText parseCaption(std::string_view caption) {
    CaptionText out;
    for (std::size_t i = 0; i < caption.size(); ++i) {
        char c = caption[i];
        if ((c == '~' || c == '&') && i + 1 < caption.size()) {
            if (caption[i + 1] == c) {
                out.text += c;
                ++i;
                continue;
            }
            if (out.marked < 0)
                out.marked = int(out.text.size());
            continue;
        }
        out.text += c;
    }
    return out;
}

// Answers 0 when no character is marked.
unsigned char captionHotKey(std::string_view caption) {
    CaptionText t = parseCaption(caption);
    if (t.marked < 0 || t.marked >= int(t.text.size()))
        return 0;
    return cp850::toUpper(static_cast<unsigned char>(t.text[std::size_t(t.marked)]));
}

void drawCaption(PS& ps, const CaptionText& caption, int x, int baseline, int color) {
    ps.setTextColor(color);
    ps.setTextAlignment(kAlignLeft, kVAlignDefault);
    ps.drawText(PointF{double(x), double(baseline)}, caption.text);
    if (caption.marked < 0 || caption.marked >= int(caption.text.size()))
        return;
    // Measures the text before and through the marked character: widths of 40 and 48 underline x +
    // 40 to x + 47.
    int x1 = x + textWidth(ps, std::string_view(caption.text).substr(0, std::size_t(caption.marked)));
    int x2 = x + textWidth(ps, std::string_view(caption.text).substr(0, std::size_t(caption.marked) + 1)) - 1;
    ps.setLineColor(color);
    ps.drawLine(PointF{double(x1), double(baseline - 2)}, PointF{double(x2), double(baseline - 2)});
}

}  // namespace host
