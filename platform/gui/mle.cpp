#include "platform/gui/mle.h"

#include <algorithm>

#include "platform/events/event_codes.h"
#include "platform/events/input.h"
#include "platform/events/key_codes.h"
#include "platform/gfx/font.h"
#include "platform/gui/clipboard.h"
#include "platform/gui/part_look.h"

namespace host {
namespace {

constexpr int kPad = 3;
constexpr int kScrollBarWidth = 15;

// Clipboard text with any line ends becomes CR LF, as the entry keeps its text.
std::string withCrLf(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n')
            continue;
        if (s[i] == '\r' || s[i] == '\n')
            out += "\r\n";
        else
            out += s[i];
    }
    return out;
}

}  // namespace

Mle::Mle() {
    tabStop(true);
    setColorBG(kFieldColor);
}

const Class& Mle::classObject() const {
    static const Class c("HostMLE", {&Window::classObject(), &dataBindingClass()});
    return c;
}

template <class T>
static T swapSetting(T& member, std::optional<T>& v) {
    T old = member;
    if (v)
        member = *v;
    return old;
}

bool Mle::editable(std::optional<bool> v) {
    return swapSetting(editable_, v);
}
bool Mle::wordWrap(std::optional<bool> v) {
    bool old = swapSetting(wordWrap_, v);
    invalidateRect();
    return old;
}
bool Mle::horizScroll(std::optional<bool> v) {
    return swapSetting(horizScroll_, v);
}
bool Mle::vertScroll(std::optional<bool> v) {
    bool old = swapSetting(vertScroll_, v);
    invalidateRect();
    return old;
}

void Mle::showValue(const Value& v) {
    text_ = v.isText() ? v.text() : std::string();
    undoBuffer_ = text_;
    caret_ = anchor_ = 1;
    topLine_ = 1;
    invalidateRect();
}

void Mle::clear() {
    text_.clear();
    caret_ = anchor_ = topLine_ = 1;
    invalidateRect();
}

int Mle::wrapWidth() const {
    return roundCoordinate(currentSize().width) - 2 * kPad - (vertScroll_ ? kScrollBarWidth : 0);
}

int Mle::lineHeightPx() const {
    return std::max(1, textExtent(fontCompoundName(), "Ag").height);
}

int Mle::visibleLines() const {
    return std::max(1, (roundCoordinate(currentSize().height) - 2 * kPad) / lineHeightPx());
}

TextWrap Mle::layout() const {
    std::string font = fontCompoundName();
    return TextWrap(text_, wordWrap_ && !horizScroll_, wrapWidth(),
                    [font](std::string_view s) { return s.empty() ? 0 : textExtent(font, s).width; });
}

void Mle::setMarked(int start, int end) {
    int max = int(text_.size()) + 1;
    anchor_ = std::clamp(start, 1, max);
    caret_ = std::clamp(end, 1, max);
    ensureCaretVisible();
    invalidateRect();
}

void Mle::moveCaret(int pos, bool extend) {
    pos = std::clamp(pos, 1, int(text_.size()) + 1);
    // The caret never stands between CR and LF.
    if (pos > 1 && pos <= int(text_.size()) && text_[std::size_t(pos - 2)] == '\r' &&
        text_[std::size_t(pos - 1)] == '\n')
        pos += pos > caret_ ? 1 : -1;
    caret_ = pos;
    if (!extend)
        anchor_ = caret_;
    ensureCaretVisible();
    invalidateRect();
}

void Mle::moveLines(int delta, bool extend) {
    TextWrap wrap = layout();
    int line = wrap.lineFromChar(caret_);
    int column = caret_ - wrap.charFromLine(line);
    int target = std::clamp(line + delta, 1, int(wrap.lines().size()));
    const auto& l = wrap.lines()[std::size_t(target - 1)];
    moveCaret(l.start + std::min(column, l.length), extend);
}

void Mle::ensureCaretVisible() {
    int line = layout().lineFromChar(caret_);
    if (line < topLine_)
        topLine_ = line;
    else if (line >= topLine_ + visibleLines())
        topLine_ = line - visibleLines() + 1;
}

void Mle::removeMarked() {
    if (!marked())
        return;
    int s = std::min(anchor_, caret_), e = std::max(anchor_, caret_);
    text_.erase(std::size_t(s - 1), std::size_t(e - s));
    caret_ = anchor_ = s;
}

void Mle::insertText(const std::string& s) {
    removeMarked();
    text_.insert(std::size_t(caret_ - 1), s);
    caret_ += int(s.size());
    anchor_ = caret_;
}

bool Mle::copyMarked() {
    int s = std::min(anchor_, caret_), e = std::max(anchor_, caret_);
    if (s == e)
        return false;
    return copyText(text_.substr(std::size_t(s - 1), std::size_t(e - s)));
}

bool Mle::deleteMarked() {
    if (!marked())
        return false;
    removeMarked();
    ensureCaretVisible();
    invalidateRect();
    return true;
}

bool Mle::pasteMarked() {
    auto clip = pasteText();
    if (!clip)
        return false;
    insertText(withCrLf(*clip));
    ensureCaretVisible();
    invalidateRect();
    return true;
}

bool Mle::useKey(int key) {
    bool shift = key & key::kShift;
    int plain = key & ~key::kShift;
    if ((key >= key::kCtrl + key::kPgUp && key <= key::kCtrl + key::kDown) || key == key::kEsc ||
        key == key::kCtrlTab) {
        if (key == key::kCtrl + key::kHome)
            moveCaret(1, false);
        else if (key == key::kCtrl + key::kEnd)
            moveCaret(int(text_.size()) + 1, false);
        return true;
    }
    switch (key) {
        case key::ctrlLetter('C'):
        case key::kCtrl + key::kInsert:
            copyMarked();
            return true;
        case key::ctrlLetter('X'):
        case key::kShift + key::kDelete:
            if (editable_ && copyMarked())
                deleteMarked();
            return true;
        case key::ctrlLetter('V'):
        case key::kShift + key::kInsert:
            if (editable_)
                pasteMarked();
            return true;
        case key::kInsert:
            return true;
        default:
            break;
    }
    TextWrap wrap = layout();
    switch (plain) {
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
        case key::kHome:
            moveCaret(wrap.charFromLine(wrap.lineFromChar(caret_)), shift);
            return true;
        case key::kEnd: {
            const auto& l = wrap.lines()[std::size_t(wrap.lineFromChar(caret_) - 1)];
            moveCaret(l.start + l.length, shift);
            return true;
        }
        default:
            break;
    }
    if (shift)
        return false;
    switch (key) {
        case key::kEnter:
            if (editable_)
                insertText("\r\n");
            break;
        case key::kBackspace:
            if (!editable_)
                return true;
            if (marked()) {
                removeMarked();
            } else if (caret_ > 1) {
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
                int n = text_.compare(std::size_t(caret_ - 1), 2, "\r\n") == 0 ? 2 : 1;
                text_.erase(std::size_t(caret_ - 1), std::size_t(n));
            }
            break;
        default:
            if (key < 32 || key > 255)
                return false;
            if (editable_)
                insertText(std::string(1, char(key)));
    }
    ensureCaretVisible();
    invalidateRect();
    return true;
}

void Mle::handleEvent(int code, const Value& mp1, const Value& mp2) {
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
        if (local.x - kPad < (w0 + w1) / 2.0)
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
    bool focus = hasInputFocus();
    int s1 = std::min(anchor_, caret_), s2 = std::max(anchor_, caret_);
    for (int i = topLine_; i <= int(wrap.lines().size()); ++i) {
        int bottom = top - (i - topLine_ + 1) * h;
        if (bottom < kPad - h)
            break;
        const auto& l = wrap.lines()[std::size_t(i - 1)];
        std::string_view line =
            std::string_view(text_).substr(std::size_t(l.start - 1), std::size_t(l.length));
        int baseline = bottom + descent(ps);
        ps.setTextColor(enabled ? colorFG() : kDisabledTextColor);
        ps.drawText(PointF{double(kPad), double(baseline)}, line);
        auto xAt = [&](int pos) {
            return kPad + textWidth(ps, line.substr(0, std::size_t(std::clamp(pos - l.start, 0, l.length))));
        };
        int a = std::max(s1, l.start), b = std::min(s2, l.start + l.length);
        if (focus && a < b) {
            ps.setAreaColor(kMarkColor);
            ps.box({double(xAt(a)), double(bottom)}, {double(xAt(b) - 1), double(bottom + h - 1)}, kBoxFill);
            ps.setTextColor(kMarkTextColor);
            ps.drawText(PointF{double(xAt(a)), double(baseline)},
                        line.substr(std::size_t(a - l.start), std::size_t(b - a)));
        }
        if (focus && enabled && s1 == s2 && wrap.lineFromChar(caret_) == i) {
            ps.setLineColor(kColorNeutral);
            ps.drawLine(PointF{double(xAt(caret_)), double(bottom)},
                        PointF{double(xAt(caret_)), double(bottom + h - 1)});
        }
    }
    if (vertScroll_) {
        Rect bar{size.width - 2 - kScrollBarWidth, 2, size.width - 3, size.height - 3};
        drawRaisedFace(ps, bar, false);
    }
}

}  // namespace host
