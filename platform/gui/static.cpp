/*
 * Draws one of several looks chosen by type_, with caption_ holding either a text or a resource
 * number. A paint enters at drawLook(), which fills the background where the kind needs it and
 * hands over to the drawing method of that kind; texts pass through stripMark() and layoutLines()
 * on the way. Kinds whose content is drawn from elsewhere are filled just once, which
 * ownerDrawnFilled_ remembers between paints, so created() and setCaption() reset it when a fresh
 * clearing is due. Coordinates grow upward, so y2 is the top edge of an area.
 */
#include "platform/gui/static.h"

#include <algorithm>
#include <sstream>
#include <vector>

#include "platform/core/swap_setting.h"
#include "platform/gfx/bitmap.h"
#include "platform/gfx/ps.h"
#include "platform/gfx/resources.h"
#include "platform/gui/part_look.h"
#include "platform/gui/window_device.h"

namespace host {
namespace {

void line(PS& ps, int x1, int y1, int x2, int y2, int color) {
    ps.setLineColor(color);
    ps.drawLine(PointF{double(x1), double(y1)}, PointF{double(x2), double(y2)});
}

// Light goes on the left and top edges, dark on the right and bottom ones, which looks raised;
// passing the colours the other way round looks recessed. The dark lines stop one pixel short so
// that the top-right and bottom-left corners stay light.
void bevel(PS& ps, const Rect& r, int light, int dark) {
    line(ps, r.x1, r.y1, r.x1, r.y2, light);
    line(ps, r.x1, r.y2, r.x2, r.y2, light);
    line(ps, r.x2, r.y2 - 1, r.x2, r.y1, dark);
    line(ps, r.x2, r.y1, r.x1 + 1, r.y1, dark);
}

// A numeric caption gives an empty text here, so a text static holding a number is treated as
// owner-drawn.
std::string captionText(const Value& v) {
    if (v.isText())
        return v.text();
    return {};
}

// Lines of a caption: CR (and LF) break; with word wrap, words move on when a line gets wider
// than the area.
std::vector<std::string> layoutLines(PS& ps, const std::string& text, bool multi, bool wrap, int width) {
    std::vector<std::string> lines;
    // A single line is passed on whole, including any line breaks in it.
    if (!multi) {
        lines.push_back(text);
        return lines;
    }
    std::string current;
    auto widthOf = [&](const std::string& s) {
        TextBox b = ps.queryTextBox(s);
        return b[2].x - b[0].x;
    };
    auto flush = [&] {
        lines.push_back(current);
        current.clear();
    };
    std::string word;
    auto addWord = [&] {
        if (word.empty())
            return;
        std::string candidate = current.empty() ? word : current + " " + word;
        // The test for an empty line keeps a word wider than the area from producing a blank line
        // before it; such a word gets a line of its own and is not split.
        if (wrap && !current.empty() && widthOf(candidate) > width)
            flush(), current = word;
        else
            current = candidate;
        word.clear();
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r' || c == '\n') {
            addWord();
            flush();
            // CR followed by LF counts as one break, so "A\r\nB" gives two lines, not three.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else if (c == ' ' && wrap) {
            // Spaces separate words only when wrapping, and a run of them shrinks to one. Without
            // wrapping they go into the word, so the line keeps its spacing.
            addWord();
        } else {
            word += c;
        }
    }
    addWord();
    // An empty text still yields one empty line, while a break at the very end adds none: "A\r"
    // gives just "A".
    if (!current.empty() || lines.empty())
        flush();
    return lines;
}

}  // namespace

// Positions count in the stripped text: "A&&&B" becomes "A&B" with the mark at 2. Only the first
// mark is recorded, though later ones are removed too, and a lone "&" at the end stays as text.
MarkedText stripMark(const std::string& caption) {
    MarkedText out;
    for (std::size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == '&' && i + 1 < caption.size()) {
            if (caption[i + 1] == '&') {
                out.text += '&';
                ++i;
                continue;
            }
            if (out.marked < 0)
                out.marked = int(out.text.size());
            continue;
        }
        out.text += caption[i];
    }
    return out;
}

const Class& Static::classObject() const {
    static const Class c("HostStatic", {&Window::classObject()});
    return c;
}

int Static::type(std::optional<int> v) {
    int old = type_;
    if (v && *v != type_) {
        type_ = *v;
        invalidateRect();
    }
    return old;
}

int Static::options(std::optional<int> v) {
    int old = options_;
    if (v && *v != options_) {
        options_ = *v;
        invalidateRect();
    }
    return old;
}

// Nothing is resized at this point: applyAutoSize() reads the setting when the window is created
// or a later caption arrives.
bool Static::autoSize(std::optional<bool> v) {
    return swapSetting(autoSize_, v);
}

bool Static::setCaption(const Value& caption) {
    // A text taken away is cleared by the next paint, as an empty one is at its first: the clearing
    // done once before the text came left the text on the screen (a status field still naming the
    // field of a window closed since).
    if (type_ == kStaticText && !captionText(caption_).empty())
        ownerDrawnFilled_ = false;
    // The old caption may be replaced only now, because the test above looks at it.
    caption_ = caption;
    if (status() == 1)
        applyAutoSize();
    invalidateRect();
    return true;
}

void Static::created() {
    // A new window has nothing painted yet, so its first paint must fill the background again.
    ownerDrawnFilled_ = false;
    applyAutoSize();
}

void Static::applyAutoSize() {
    if (!autoSize_ || type_ != kStaticBitmap || !caption_.isNumber())
        return;
    // The size is taken from the program's own pictures; if the number finds none, the part keeps
    // its size.
    if (auto pic = findPicture(ResourceModule::program, int(caption_.number())))
        setSize({double(pic->width), double(pic->height)});
}

bool Static::mouseTransparent() const {
    if (type_ != kStaticText && type_ != kStaticGroupBox)
        return false;
    // One of these slots being set is enough to keep the mouse on this part.
    for (Slot s : {Slot::lbDown, Slot::lbUp, Slot::rbDown, Slot::motion})
        if (slot(s))
            return false;
    return true;
}

void Static::drawLook(PS& ps) {
    Size size = ps.size();
    Rect all = Rect::fromPosSize({0, 0}, size);
    switch (type_) {
        case kStaticText:
            if (captionText(caption_).empty()) {
                // Owner-drawn: the library draws it; clear it once, never over the library's lines.
                fillOwnerDrawnOnce(ps, all);
                return;
            }
            fillBackground(ps, all);
            drawText(ps, all);
            return;
        case kStaticGroupBox:
            drawGroupBox(ps, all);
            return;
        case kStaticSystemIcon:
        case kStaticBitmap:
            fillBackground(ps, all);
            drawPicture(ps, size);
            return;
        case kStaticRaisedBox:
            fillBackground(ps, all);
            bevel(ps, all, kColorWhite, kColorDarkGray);
            return;
        case kStaticRecessedBox:
            fillBackground(ps, all);
            bevel(ps, all, kColorDarkGray, kColorWhite);
            return;
        case kStaticPushButtonBase:
            // The button draws its own face; filling here would wipe what the library drew.
            fillOwnerDrawnOnce(ps, all);
            return;
        case kStaticLine:
        case kStaticRecessedLine:
            drawLine(ps, size);
            return;
        default:
            fillBackground(ps, all);
            return;
    }
}

void Static::fillOwnerDrawnOnce(PS& ps, const Rect& all) {
    if (ownerDrawnFilled_)
        return;
    fillBackground(ps, all);
    // A picture of the window is no paint of the window itself: its first real paint still clears.
    if (!PictureScope::active())
        ownerDrawnFilled_ = true;
}

void Static::fillBackground(PS& ps, const Rect& all) {
    // Without a background colour, whatever lies behind the part stays visible.
    if (colorBG() == kColorNone)
        return;
    ps.setAreaColor(colorBG());
    ps.box({0, 0}, {double(all.x2), double(all.y2)}, kBoxFill);
}

void Static::drawGroupBox(PS& ps, const Rect& all) {
    // Only the frame and the caption: the controls inside must stay visible.
    auto font = Font::fromCompoundName(fontCompoundName()).value_or(kDefaultFont);
    ps.setFont(font);
    MarkedText mt = stripMark(captionText(caption_));
    // An empty caption is measured as "X", so the frame's top edge sits at the same kind of height
    // with or without a text.
    TextBox tb = ps.queryTextBox(mt.text.empty() ? std::string("X") : mt.text);
    int textHeight = tb[0].y - tb[1].y;
    // The frame's top edge runs through the middle of the caption: with y2 = 99 and a text height
    // of 16, top is 91 and the line lies at 90.
    int top = all.y2 - textHeight / 2;
    Rect frame{all.x1, all.y1, all.x2 - 1, top - 1};
    // The white frame is shifted one pixel right and down and drawn first; the dark one over it
    // makes the border look engraved.
    bevel(ps, {frame.x1 + 1, frame.y1, frame.x2 + 1, frame.y2 - 1}, kColorWhite, kColorWhite);
    bevel(ps, frame, kColorDarkGray, kColorDarkGray);
    if (mt.text.empty())
        return;
    int width = tb[2].x - tb[0].x;
    if (colorBG() != kColorNone) {
        ps.setAreaColor(colorBG());
        // Wipes the piece of the frame behind the caption, from two pixels left of where the text
        // starts. This has to come after the frame and before the text.
        ps.box({6, double(all.y2 - textHeight + 1)}, {double(6 + width + 3), double(all.y2)}, kBoxFill);
    }
    drawText(ps, {8, all.y2 - textHeight + 1, all.x2 - 8, all.y2});
}

void Static::drawPicture(PS& ps, Size size) {
    if (!caption_.isNumber())
        return;
    auto module = type_ == kStaticSystemIcon ? ResourceModule::system : ResourceModule::program;
    auto pic = findPicture(module, int(caption_.number()));
    if (!pic)
        return;
    // Pictures sit in the upper-left corner, unscaled.
    int y = size.height - pic->height;
    ps.drawImage(*pic, Rect::fromPosSize({0, 0}, {pic->width, pic->height}),
                 Rect::fromPosSize({0, y}, {pic->width, pic->height}), RasterOp::copy);
}

void Static::drawLine(PS& ps, Size size) {
    Rect all = Rect::fromPosSize({0, 0}, size);
    // The longer side decides the direction; a square counts as horizontal.
    bool horizontal = size.width >= size.height;
    int dark = type_ == kStaticLine ? colorFG() : kColorDarkGray;
    if (horizontal) {
        int y = size.height / 2;
        line(ps, 0, y, all.x2, y, dark);
        if (type_ == kStaticRecessedLine)
            line(ps, 0, y - 1, all.x2, y - 1, kColorWhite);
    } else {
        int x = size.width / 2;
        line(ps, x, 0, x, all.y2, dark);
        if (type_ == kStaticRecessedLine)
            line(ps, x + 1, 0, x + 1, all.y2, kColorWhite);
    }
}

void Static::drawText(PS& ps, const Rect& area) {
    auto font = Font::fromCompoundName(fontCompoundName()).value_or(kDefaultFont);
    ps.setFont(font);
    // A disabled text shows that it takes no input, whatever colour it has otherwise.
    int colour = isEnabled() ? colorFG() : kDisabledTextColor;
    ps.setTextColor(colour);
    ps.setTextAlignment(kAlignLeft, kVAlignDefault);
    bool multi = (options_ & kTextMultiLine) == kTextMultiLine;
    // Bit 1 means word wrap for several lines but horizontal centring for a single one. So 16385
    // wraps from the left, 16389 (16384 + 4 + 1) centres both ways without wrapping, and 5 centres
    // a single line both ways.
    bool wrap = multi && (options_ & 1) && options_ != 16389;
    bool centerH = multi ? options_ == 16389 : (options_ & kTextCenter) != 0;
    bool centerV = multi ? options_ == 16389 : (options_ & kTextVCenter) != 0;
    MarkedText mt = stripMark(captionText(caption_));
    auto lines = layoutLines(ps, mt.text, multi, wrap, area.width());
    TextBox probe = ps.queryTextBox("X");
    int ascent = probe[0].y;
    int lineHeight = probe[0].y - probe[1].y;
    int total = lineHeight * int(lines.size());
    // For centring, half the spare height stays below the block: in an area from y1 = 0 with
    // height 40, a 16-pixel line gets top = 0 + 28 - 1 = 27 and covers 12 to 27.
    int top = centerV ? area.y1 + (area.height() + total) / 2 - 1 : area.y2;
    std::size_t offset = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& text = lines[i];
        TextBox tb = ps.queryTextBox(text);
        int width = tb[2].x - tb[0].x;
        int x = centerH ? area.x1 + (area.width() - width) / 2 : area.x1;
        int baseline = top - ascent + 1 - int(i) * lineHeight;
        ps.drawText(PointF{double(x), double(baseline)}, text);
        // Underline the marked character when it lies on this line.
        int mark = mt.marked - int(offset);
        if (mt.marked >= 0 && mark >= 0 && mark < int(text.size())) {
            // The width of the text before the mark gives the start of the underline, and the
            // character's own width gives its end; the - 1 keeps it from reaching under the next
            // character.
            TextBox before = ps.queryTextBox(text.substr(0, std::size_t(mark)));
            TextBox ch = ps.queryTextBox(text.substr(std::size_t(mark), 1));
            int x1 = x + before[2].x - before[0].x;
            int x2 = x1 + ch[2].x - ch[0].x - 1;
            line(ps, x1, baseline - 2, x2, baseline - 2, colour);
        }
        // The extra one stands for the break or space that ended the line and is not part of its
        // text.
        offset += text.size() + 1;
    }
}

}  // namespace host
