/*
 * Edits and paints a text whose character positions and line numbers count from 1, with the view
 * held in topLine_ and leftPx_. Keys and the mouse change text_, caret_ or anchor_;
 * ensureCaretVisible() then shifts the view to the caret and syncBars() passes the result to the
 * scroll bars. In the other direction, a bar or the wheel moves the view and leaves the caret
 * alone. Lines are not stored: layout() breaks text_ anew on each call, so a result kept across a
 * change of text, font, size or settings is stale. Vertical coordinates grow upward, so rows are
 * reckoned down from the field's height.
 */
#include "platform/gui/mle.h"

#include <algorithm>

#include "platform/events/event_codes.h"
#include "platform/events/key_codes.h"
#include "platform/gfx/font.h"
#include "platform/gui/caret_blink.h"
#include "platform/gui/clipboard.h"
#include "platform/gui/input.h"
#include "platform/gui/part_look.h"
#include "platform/gui/system_metrics.h"

namespace host {
namespace {

// The sunken frame is two pixels thick, so 3 leaves one free pixel between it and the text.
constexpr int kPad = 3;
constexpr int kScrollBarWidth = 15;
// Pixels one step of the horizontal scroll bar moves; the sideways offset is always a multiple.
constexpr int kHStep = 8;

}  // namespace

// A scroll bar of the entry: it moves the entry's view rather than evaluating a slot, so the
// library sees the entry alone.
class MleScrollBar : public ScrollBar {
public:
    explicit MleScrollBar(const std::shared_ptr<Mle>& owner) : owner_(owner) {}
    // Scroll notices end here and do not reach the base class; a notice without a second array
    // element counts as command 0.
    void handleEvent(int code, const Value& mp1, const Value& mp2) override {
        if (code != event::kScroll) {
            ScrollBar::handleEvent(code, mp1, mp2);
            return;
        }
        int command = mp1.isArray() && mp1.array()->size() > 1 ? int((*mp1.array())[1].number()) : 0;
        // The slider already stands where the user left it; the view follows the slider as it is
        // now, so a notice that arrives late cannot move the view back.
        if (auto m = owner_.lock();
            m && status() == 1 && (command == kScrollSliderMoving || command == kScrollEnded))
            m->scrolledTo(*this, getData());
    }

protected:
    bool stepsItself() const override { return true; }

private:
    // Weak because vBar_ and hBar_ hold the bars strongly: a shared pointer back would form a
    // cycle that keeps entry and bars alive.
    std::weak_ptr<Mle> owner_;  // the entry owns the bar
};

Mle::Mle() {
    tabStop(true);
    setColorBG(kFieldColor);
}

const Class& Mle::classObject() const {
    static const Class c("HostMLE", {&Window::classObject(), &dataBindingClass()});
    return c;
}

bool Mle::editable(std::optional<bool> v) {
    return swapSetting(editable_, v);
}
bool Mle::wordWrap(std::optional<bool> v) {
    bool old = swapSetting(wordWrap_, v);
    // Switching the wrap renumbers the lines, so the view must be fitted to the caret's new line
    // before the repaint.
    if (status() == 1)
        ensureCaretVisible();
    invalidateRect();
    return old;
}
bool Mle::horizScroll(std::optional<bool> v) {
    bool old = swapSetting(horizScroll_, v);
    placeBars();
    invalidateRect();
    return old;
}
bool Mle::vertScroll(std::optional<bool> v) {
    bool old = swapSetting(vertScroll_, v);
    placeBars();
    invalidateRect();
    return old;
}

// A value that is not text shows as an empty field. The undo buffer takes the new text here, while
// later typing and clear() leave it as it was.
void Mle::showValue(const Value& v) {
    text_ = v.isText() ? v.text() : std::string();
    undoBuffer_ = text_;
    caret_ = anchor_ = 1;
    topLine_ = 1;
    leftPx_ = 0;
    syncBars();
    invalidateRect();
}

void Mle::clear() {
    text_.clear();
    caret_ = anchor_ = topLine_ = 1;
    leftPx_ = 0;
    syncBars();
    invalidateRect();
}

void Mle::created() {
    placeBars();
}

void Mle::sizeChanged(SizeF oldSize) {
    placeBars();
    // A new width can break the lines elsewhere and a new height changes how many fit, so the
    // caret may have left the view.
    ensureCaretVisible();
    Window::sizeChanged(oldSize);
}

// Does nothing until the window exists; created() calls it again, so settings made earlier take
// effect then. A bar is made the first time it is wanted and afterwards hidden, not destroyed.
void Mle::placeBars() {
    if (status() != 1)
        return;
    SizeF s = currentSize();
    const double bar = kScrollBarWidth;
    auto self = selfWindow();
    auto ensure = [&](std::shared_ptr<ScrollBar>& b, int type) {
        if (b)
            return;
        b = host::make<MleScrollBar>(std::static_pointer_cast<Mle>(self));
        b->type(type);
        b->create(self, self, PointF{}, SizeF{}, presParams(), true);
    };
    if (vertScroll_) {
        ensure(vBar_, kScrollVertical);
        // The vertical bar stands on top of the horizontal one. In a 200 by 100 field with both,
        // it starts at x 183 and y 17 and is 81 high; the horizontal bar runs from x 2 for 181
        // pixels and ends where the vertical one begins.
        double bottom = 2 + (horizScroll_ ? bar : 0);
        vBar_->setPosAndSize({s.width - 2 - bar, bottom}, {bar, std::max(0.0, s.height - 2 - bottom)});
        vBar_->show();
    } else if (vBar_) {
        vBar_->hide();
    }
    if (horizScroll_) {
        ensure(hBar_, kScrollHorizontal);
        hBar_->setPosAndSize({2, 2}, {std::max(0.0, s.width - 4 - (vertScroll_ ? bar : 0)), bar});
        hBar_->show();
    } else if (hBar_) {
        hBar_->hide();
    }
    syncBars();
}

int Mle::lineWidthPx(int line, const TextWrap& wrap) const {
    const auto& l = wrap.lines()[std::size_t(line - 1)];
    if (l.length == 0)
        return 0;
    return textExtent(fontCompoundName(),
                      std::string_view(text_).substr(std::size_t(l.start - 1), std::size_t(l.length)))
        .width;
}

// Must run after a change of text, size or view, or the sliders show an old state.
void Mle::syncBars() {
    if (status() != 1)
        return;
    TextWrap wrap = layout();
    int lines = int(wrap.lines().size());
    if (vBar_) {
        // The last position puts the final line at the bottom of the field: 20 lines with 8
        // visible give the range 1 to 13.
        vBar_->setRange({1, double(std::max(1, lines - visibleLines() + 1))});
        vBar_->pageSize(visibleLines());
        vBar_->setData(topLine_);
    }
    if (hBar_) {
        int widest = 0;
        for (int i = 1; i <= lines; ++i)
            widest = std::max(widest, lineWidthPx(i, wrap));
        // One pixel more than the widest line leaves room for the caret at its end.
        int over = std::max(0, widest + 1 - wrapWidth());
        // The overhang is rounded up to whole steps: 73 pixels too wide need 10 steps of 8. The
        // present offset stays within the range even when the text has become narrower than that.
        hBar_->setRange({0, double(std::max((over + kHStep - 1) / kHStep, leftPx_ / kHStep))});
        hBar_->pageSize(std::max(1, wrapWidth() / kHStep));
        hBar_->setData(leftPx_ / kHStep);
    }
}

// Called by the bar itself, whose slider is already in place, so syncBars() is not needed. Adding
// 0.5 rounds the position to the nearest whole step.
void Mle::scrolledTo(const ScrollBar& bar, double position) {
    if (&bar == vBar_.get()) {
        int lines = int(layout().lines().size());
        topLine_ = std::clamp(int(position + 0.5), 1, std::max(1, lines));
    } else {
        leftPx_ = std::max(0, int(position + 0.5)) * kHStep;
    }
    invalidateRect();
}

bool Mle::nativeWheel(int notches, PointF) {
    int last = std::max(1, int(layout().lines().size()) - visibleLines() + 1);
    // The upper limit is never below the present top line, so a view already past the last full
    // page does not jump back when the wheel turns down.
    int top = std::clamp(topLine_ - notches * metrics::kWheelLines, 1, std::max(last, topLine_));
    if (top != topLine_) {
        topLine_ = top;
        syncBars();
        invalidateRect();
    }
    return true;
}

// Room for text between the paddings. It depends on the setting and not on the bar object, so the
// layout is the same before the bar is made. A width of 200 with a vertical bar gives 200 - 6 - 15
// = 179.
int Mle::wrapWidth() const {
    return roundCoordinate(currentSize().width) - 2 * kPad - (vertScroll_ ? kScrollBarWidth : 0);
}

int Mle::lineHeightPx() const {
    // At least 1, because visibleLines() and positionAt() divide by it.
    return std::max(1, textExtent(fontCompoundName(), "Ag").height);
}

int Mle::textHeight() const {
    return roundCoordinate(currentSize().height) - 2 * kPad - (horizScroll_ ? kScrollBarWidth : 0);
}

int Mle::visibleLines() const {
    // A field too low for one line still counts as showing one, which keeps paging and the scroll
    // range meaningful.
    return std::max(1, textHeight() / lineHeightPx());
}

// A horizontal scroll bar overrides word wrap. Widths are measured in the part's own font, so the
// breaks follow a font change at the next call.
TextWrap Mle::layout() const {
    std::string font = fontCompoundName();
    return TextWrap(text_, wordWrap_ && !horizScroll_, wrapWidth(),
                    [font](std::string_view s) { return s.empty() ? 0 : textExtent(font, s).width; });
}

// Relies on caret_ still holding the old position to tell the direction. In "a\r\nb" position 3
// lies between CR and LF: coming from 2 it becomes 4, coming from 4 it becomes 2.
int Mle::caretStop(int pos) const {
    if (pos > 1 && pos <= int(text_.size()) && text_[std::size_t(pos - 2)] == '\r' &&
        text_[std::size_t(pos - 1)] == '\n')
        return pos + (pos > caret_ ? 1 : -1);
    return pos;
}

void Mle::followCaret() {
    ensureCaretVisible();
    invalidateRect();
}

// The column is counted in characters, not pixels, and is not remembered: going from column 10
// through a line of 3 characters continues at column 3. The target line is clamped to the text.
void Mle::moveLines(int delta, bool extend) {
    TextWrap wrap = layout();
    int line = wrap.lineFromChar(caret_);
    int column = caret_ - wrap.charFromLine(line);
    int target = std::clamp(line + delta, 1, int(wrap.lines().size()));
    const auto& l = wrap.lines()[std::size_t(target - 1)];
    moveCaret(l.start + std::min(column, l.length), extend);
}

// Moves the view by the least that shows the caret's line: up to it, or down until it is the
// bottom line.
void Mle::ensureCaretVisible() {
    TextWrap wrap = layout();
    int line = wrap.lineFromChar(caret_);
    if (line < topLine_)
        topLine_ = line;
    else if (line >= topLine_ + visibleLines())
        topLine_ = line - visibleLines() + 1;
    if (wordWrap_ && !horizScroll_) {
        leftPx_ = 0;
    } else {
        int start = wrap.charFromLine(line);
        int x = caret_ > start
                    ? textExtent(fontCompoundName(), std::string_view(text_).substr(
                                                         std::size_t(start - 1), std::size_t(caret_ - start)))
                          .width
                    : 0;
        int room = wrapWidth();
        // Offsets are rounded so that the caret stays inside: down when scrolling back, up when
        // scrolling on. With room 179 and the caret at x 300, 123 pixels are needed and 128 are
        // taken, which draws the caret 172 pixels into the field.
        if (x < leftPx_)
            leftPx_ = x / kHStep * kHStep;
        else if (x > leftPx_ + room - 2)
            leftPx_ = (x - room + 2 + kHStep - 1) / kHStep * kHStep;
    }
    syncBars();
}

// Does not remove a marking. The anchor follows the caret, so nothing is marked afterwards.
void Mle::putText(const std::string& s) {
    text_.insert(std::size_t(caret_ - 1), s);
    caret_ += int(s.size());
    anchor_ = caret_;
}

// The order matters: clipboard combinations are tested with the Shift bit still in the key, before
// it is stripped for the caret moves. A Shift combination that no earlier phase took is refused
// and not treated as text.
bool Mle::useKey(int key) {
    if (swallowedKey(key))
        return true;
    // The part always inserts: the library keeps the insert mode itself.
    if (clipboardKey(key, editable_) || key == key::kInsert)
        return true;
    bool shift = key & key::kShift;
    if (caretKey(key & ~key::kShift, shift))
        return true;
    return !shift && textKey(key);
}

// The range test needs the Ctrl navigation codes to be contiguous. Of the keys taken here just
// Ctrl+Home and Ctrl+End do something; the others are reported as used without effect.
bool Mle::swallowedKey(int key) {
    if ((key < key::kCtrl + key::kPgUp || key > key::kCtrl + key::kDown) && key != key::kEsc &&
        key != key::kCtrlTab)
        return false;
    if (key == key::kCtrl + key::kHome)
        moveCaret(1, false);
    else if (key == key::kCtrl + key::kEnd)
        moveCaret(int(text_.size()) + 1, false);
    return true;
}

bool Mle::caretKey(int key, bool shift) {
    switch (key) {
        case key::kLeft:
            moveCaret(caret_ - 1, shift);
            return true;
        case key::kRight:
            moveCaret(caret_ + 1, shift);
            return true;
        case key::kUp:
            moveLines(-1, shift);
            return true;
        case key::kDown:
            moveLines(1, shift);
            return true;
        case key::kPgUp:
            moveLines(-visibleLines(), shift);
            return true;
        case key::kPgDn:
            moveLines(visibleLines(), shift);
            return true;
        // Home and End work on the line as displayed, so in a wrapped paragraph they stop at the
        // wrap and not at the CR LF.
        case key::kHome: {
            TextWrap wrap = layout();
            moveCaret(wrap.charFromLine(wrap.lineFromChar(caret_)), shift);
            return true;
        }
        case key::kEnd: {
            TextWrap wrap = layout();
            const auto& l = wrap.lines()[std::size_t(wrap.lineFromChar(caret_) - 1)];
            moveCaret(l.start + l.length, shift);
            return true;
        }
        default:
            return false;
    }
}

// In a read-only field the editing keys still count as used, so they do not travel on to the
// parent.
bool Mle::textKey(int key) {
    switch (key) {
        case key::kEnter:
            if (editable_)
                replaceMarked("\r\n");
            break;
        case key::kBackspace:
            if (!editable_)
                return true;
            if (marked()) {
                removeMarked();
            } else if (caret_ > 1) {
                // A line end goes as one unit. In "a\r\nb" with the caret at 4 both CR and LF are
                // erased and the caret lands on 2.
                int n = caret_ > 2 && text_.compare(std::size_t(caret_ - 3), 2, "\r\n") == 0 ? 2 : 1;
                text_.erase(std::size_t(caret_ - 1 - n), std::size_t(n));
                caret_ = anchor_ = caret_ - n;
            }
            break;
        case key::kDelete:
            if (!editable_)
                return true;
            if (marked()) {
                removeMarked();
            } else if (caret_ <= int(text_.size())) {
                // At the last character compare() sees just one character, which cannot equal CR
                // LF, so one is erased.
                int n = text_.compare(std::size_t(caret_ - 1), 2, "\r\n") == 0 ? 2 : 1;
                text_.erase(std::size_t(caret_ - 1), std::size_t(n));
            }
            break;
        default:
            // Codes 32 to 255 are stored as single bytes; anything else is left to the caller.
            if (key < 32 || key > 255)
                return false;
            if (editable_)
                replaceMarked(std::string(1, char(key)));
    }
    ensureCaretVisible();
    invalidateRect();
    return true;
}

void Mle::handleEvent(int code, const Value& mp1, const Value& mp2) {
    // The marking and the caret are drawn only while the entry has the focus, so both changes need
    // a repaint.
    if (code == event::kFocusGained || code == event::kFocusLost)
        invalidateRect();
    Window::handleEvent(code, mp1, mp2);
}

int Mle::positionAt(PointF local) const {
    TextWrap wrap = layout();
    int top = roundCoordinate(currentSize().height) - kPad;
    int line = std::clamp(topLine_ + int((top - local.y) / lineHeightPx()), 1, int(wrap.lines().size()));
    const auto& l = wrap.lines()[std::size_t(line - 1)];
    std::string font = fontCompoundName();
    int pos = l.start;
    for (int i = 0; i < l.length; ++i) {
        int w0 =
            i ? textExtent(font, std::string_view(text_).substr(std::size_t(l.start - 1), std::size_t(i)))
                    .width
              : 0;
        int w1 =
            textExtent(font, std::string_view(text_).substr(std::size_t(l.start - 1), std::size_t(i + 1)))
                .width;
        // A click left of a character's middle goes before it, otherwise after it. With characters
        // 8 wide, x 11 in the line is past the first middle (4) but not the second (12), so the
        // caret lands between them.
        if (local.x - kPad + leftPx_ < (w0 + w1) / 2.0)
            break;
        pos = l.start + i + 1;
    }
    return pos;
}

bool Mle::nativeMouse(MouseAction action, int button, PointF local) {
    if (action == MouseAction::move) {
        if (tracking_)
            moveCaret(positionAt(local), true);
        return false;
    }
    if (button != 1)
        return false;
    // A press starts tracking, and moves then extend the marking until the release. A double click
    // acts as another press; Shift keeps the old anchor.
    if (action == MouseAction::down || action == MouseAction::doubleClick) {
        tracking_ = true;
        moveCaret(positionAt(local), input::shiftDown());
    } else {
        tracking_ = false;
    }
    return false;
}

void Mle::drawLook(PS& ps) {
    Size size = ps.size();
    bool enabled = acceptsInput();
    drawSunkenField(ps, size, enabled && editable_ ? colorBG() : kColorPaleGray);
    usePartFont(ps, *this);
    ps.setTextAlignment(kAlignLeft, kVAlignDefault);
    TextWrap wrap = layout();
    int h = lineHeight(ps);
    int top = size.height - kPad;
    int room = wrapWidth();
    bool focus = hasInputFocus();
    int s1 = std::min(anchor_, caret_), s2 = std::max(anchor_, caret_);
    // The caret is reported as drawn only when nothing is marked, the same condition that is
    // tested again at the drawing below.
    caret::drawnBy(*this, focus && enabled && s1 == s2);
    int last = std::min(int(wrap.lines().size()), topLine_ + visibleLines() - 1);
    for (int i = topLine_; i <= last; ++i) {
        int bottom = top - (i - topLine_ + 1) * h;
        const auto& l = wrap.lines()[std::size_t(i - 1)];
        std::string_view line =
            std::string_view(text_).substr(std::size_t(l.start - 1), std::size_t(l.length));
        auto widthTo = [&](int pos) {
            return textWidth(ps, line.substr(0, std::size_t(std::clamp(pos - l.start, 0, l.length))));
        };
        auto xAt = [&](int pos) { return kPad + widthTo(pos) - leftPx_; };
        // The characters that lie wholly inside the field: nothing may be drawn over its frame.
        int from = l.start, to = l.start + l.length;
        if (leftPx_ > 0 || textWidth(ps, line) > room) {
            // With characters 7 wide, offset 16 and room 50, the first three are skipped (the
            // fourth starts at 21) and the ninth is the last that fits, ending at 63 - 16 = 47.
            while (from < to && widthTo(from) < leftPx_)
                ++from;
            int end = from;
            while (end < to && widthTo(end + 1) - leftPx_ <= room)
                ++end;
            to = end;
        }
        std::string_view shown = line.substr(std::size_t(from - l.start), std::size_t(to - from));
        int baseline = bottom + descent(ps);
        ps.setTextColor(enabled ? colorFG() : kDisabledTextColor);
        ps.drawText(PointF{double(xAt(from)), double(baseline)}, shown);
        // The marking is cut to the visible characters, then painted over the plain text and its
        // characters drawn again in the marking's colour. An empty line shows no marking.
        int a = std::max(s1, from), b = std::min(s2, to);
        if (focus && a < b) {
            ps.setAreaColor(kMarkColor);
            ps.box({double(xAt(a)), double(bottom)}, {double(xAt(b) - 1), double(bottom + h - 1)}, kBoxFill);
            ps.setTextColor(kMarkTextColor);
            ps.drawText(PointF{double(xAt(a)), double(baseline)},
                        line.substr(std::size_t(a - l.start), std::size_t(b - a)));
        }
        // At a wrap the caret's position can touch two displayed lines; lineFromChar() decides
        // which one draws it.
        int caretX = xAt(caret_);
        if (focus && enabled && s1 == s2 && caret::shown() && wrap.lineFromChar(caret_) == i &&
            caretX >= kPad && caretX <= kPad + room) {
            ps.setLineColor(kColorNeutral);
            ps.drawLine(PointF{double(caretX), double(bottom)},
                        PointF{double(caretX), double(bottom + h - 1)});
        }
    }
}

}  // namespace host
