/*
 * Shows and edits one line of text, either on its own or through an attached Get. Positions count
 * from 1: caret_ may stand one past the last character, anchor_ is the other end of the mark and
 * equals caret_ when nothing is marked, and firstChar_ is where the scrolled view begins. With a
 * Get attached, edits go to it first and syncFromGet() copies its buffer and position back. Keys
 * pass from useKey() to editKey(), which tries marking and the clipboard before the Get or the
 * entry's own editing. The mouse reaches the same caret through positionAt(), and drawLook()
 * paints from this state.
 */
#include "platform/gui/sle.h"

#include <algorithm>

#include "platform/core/get.h"
#include "platform/core/settings.h"
#include "platform/events/event_codes.h"
#include "platform/events/key_codes.h"
#include "platform/gfx/font.h"
#include "platform/gui/caret_blink.h"
#include "platform/gui/clipboard.h"
#include "platform/gui/focus.h"
#include "platform/gui/input.h"
#include "platform/gui/part_look.h"

namespace host {
namespace {

using settings::insertMode;
using settings::setInsertMode;

// The two-pixel frame and a margin of two: the caret stands in that margin before the first
// character instead of on its first column.
constexpr int kPad = 4;

bool isBlank(char c) {
    return c == ' ';
}

}  // namespace

Sle::Sle() {
    tabStop(true);
    setColorBG(kFieldColor);
}

const Class& Sle::classObject() const {
    static const Class c("HostSLE", {&Window::classObject(), &dataBindingClass()});
    return c;
}

int Sle::bufferLength(std::optional<int> v) {
    // A negative length is dropped, so the call then only answers the current one.
    if (v && *v < 0)
        v.reset();
    return swapSetting(bufferLength_, v);
}
int Sle::align(std::optional<int> v) {
    int old = swapSetting(align_, v);
    invalidateRect();
    return old;
}
bool Sle::unReadable(std::optional<bool> v) {
    bool old = swapSetting(unReadable_, v);
    invalidateRect();
    return old;
}
bool Sle::editable(std::optional<bool> v) {
    return swapSetting(editable_, v);
}
bool Sle::autoKeyboard(std::optional<bool> v) {
    return swapSetting(autoKeyboard_, v);
}

void Sle::showValue(const Value& v) {
    // A value that is not text shows as an empty entry.
    setText(v.isText() ? v.text() : std::string());
}

void Sle::setText(const std::string& text) {
    text_ = text;
    // Caret, mark and scrolling start over, since the old positions may lie past the end of the
    // new text.
    caret_ = anchor_ = 1;
    firstChar_ = 1;
    invalidateRect();
}

void Sle::clear() {
    setText("");
}

void Sle::setFirstChar(int n) {
    // One past the end is allowed: five characters accept 1 to 6.
    firstChar_ = std::clamp(n, 1, std::max(1, int(text_.size()) + 1));
    invalidateRect();
}

std::string Sle::shown() const {
    // One star per character keeps positions in the shown text equal to those in text_.
    return unReadable_ ? std::string(text_.size(), '*') : text_;
}

bool Sle::hasFocusLook() const {
    // An entry with a focus proxy looks focused when the proxy has the focus, since clicks pass
    // the focus on to it.
    if (auto p = focusProxy_.lock())
        return p->hasInputFocus();
    return hasInputFocus();
}

bool Sle::overstrike() const {
    return !insertMode();
}

int Sle::widthOf(std::string_view s) const {
    // Measures with the font alone, so the mouse and scrolling code can call it outside painting.
    return s.empty() ? 0 : textExtent(fontCompoundName(), s).width;
}

// x of the first shown character.
int Sle::textX() const {
    std::string s = shown().substr(std::size_t(std::min<int>(firstChar_ - 1, int(text_.size()))));
    int field = roundCoordinate(currentSize().width) - 2 * kPad;
    int w = widthOf(s);
    // Text that fills the field starts at the left whatever the alignment, or its beginning would
    // fall outside. In a field of 100, text 40 wide starts at 64 when right-aligned and at 34 when
    // centred.
    if (w >= field || align_ == kSleAlignLeft)
        return kPad;
    return align_ == kSleAlignRight ? kPad + field - w : kPad + (field - w) / 2;
}

// Finds the caret position nearest to x: each character is split at its middle. With characters 8
// wide and the text starting at 4, x = 7 gives the first position and x = 9 the second.
int Sle::positionAt(double x) const {
    std::string s = shown();
    int left = textX();
    int pos = firstChar_;
    for (; pos <= int(s.size()); ++pos) {
        // Both edges are measured as whole prefixes from the first shown character, as drawLook()
        // does, so clicks match what is painted.
        int from =
            widthOf(std::string_view(s).substr(std::size_t(firstChar_ - 1), std::size_t(pos - firstChar_)));
        int to = widthOf(
            std::string_view(s).substr(std::size_t(firstChar_ - 1), std::size_t(pos - firstChar_ + 1)));
        if (x < left + (from + to) / 2.0)
            break;
    }
    return std::min(pos, int(s.size()) + 1);
}

void Sle::ensureCaretVisible() {
    // A caret left of the view becomes the first shown character.
    if (caret_ < firstChar_) {
        firstChar_ = caret_;
        return;
    }
    int field = roundCoordinate(currentSize().width) - 2 * kPad;
    std::string s = shown();
    // Scrolls one character at a time until the text from the view's start to the caret fits. A
    // caret already in view leaves the scrolling alone.
    while (firstChar_ < caret_ && widthOf(std::string_view(s).substr(
                                      std::size_t(firstChar_ - 1), std::size_t(caret_ - firstChar_))) > field)
        ++firstChar_;
}

void Sle::caretPlaced() {
    // Tells the Get about a caret moved here, so that its next edit happens at that place.
    if (get_)
        get_->setPos(caret_);
}

void Sle::followCaret() {
    ensureCaretVisible();
    invalidateRect();
}

void Sle::syncFromGet() {
    text_ = get_->buffer();
    // The Get has no mark, so each sync also ends the marking.
    caret_ = anchor_ = get_->pos();
    ensureCaretVisible();
    invalidateRect();
}

void Sle::editWith(std::shared_ptr<Get> get) {
    get_ = std::move(get);
    // A null Get detaches the entry, which keeps its text and edits it itself from then on.
    if (!get_)
        return;
    // The Get's buffer sets the length limit of the entry.
    bufferLength_ = int(get_->buffer().size());
    syncFromGet();
}

void Sle::removeMarked() {
    if (!marked() || !get_) {
        TextEditing::removeMarked();
        return;
    }
    // The Get shifts only editable positions, so it deletes character by character.
    get_->setPos(markEnd());
    // Backspaces from the end of the mark: a mark from 3 to 6 takes three steps, starting at 6.
    // The ends stay put during the loop because caret_ and anchor_ change only in the sync
    // afterwards.
    for (int i = markStart(); i < markEnd(); ++i)
        get_->backSpace();
    syncFromGet();
}

void Sle::putText(const std::string& s) {
    if (get_) {
        // The Get takes one character at a time, so its own rules apply to each.
        for (char c : s)
            insertMode() ? get_->insert(c) : get_->overstrike(c);
        syncFromGet();
        return;
    }
    std::size_t at = std::size_t(caret_ - 1);
    if (insertMode()) {
        // Text beyond the limit is cut off: a limit of 10 with 8 characters present takes 2 more.
        std::size_t room = std::size_t(std::max(0, bufferLength_ - int(text_.size())));
        std::string part = s.substr(0, room);
        text_.insert(at, part);
        caret_ += int(part.size());
    } else {
        // Overstrike needs room only from the caret on. With "abcde", a limit of 6 and the caret
        // at 5, "XYZ" is cut to "XY", which replaces the "e" and gives "abcdXY" with the caret at
        // 7.
        std::size_t room = std::size_t(std::max(0, bufferLength_ - int(at)));
        std::string part = s.substr(0, room);
        text_.replace(at, std::min(part.size(), text_.size() - at), part);
        caret_ += int(part.size());
    }
    anchor_ = caret_;
}

std::optional<std::array<int, 2>> Sle::copiedRange() const {
    int s = markStart(), e = markEnd();
    // Without a mark, overstrike offers the character under its block caret; at the end of the
    // text the range stays empty.
    if (s == e && overstrike() && s <= int(text_.size()))
        e = s + 1;
    return std::array<int, 2>{s, e};
}

// The single line a pasted text gives: it ends at the first line break.
std::string Sle::pastedText(const std::string& clip) const {
    // Text without a line break is taken whole, as substr() accepts npos as a length.
    return clip.substr(0, clip.find_first_of("\r\n"));
}

bool Sle::getKey(int key) {
    // Needs an attached Get; editKey() checks for one before calling.
    Get& g = *get_;
    switch (key) {
        case key::kLeft:
            g.left();
            break;
        case key::kRight:
            g.right();
            break;
        case key::kHome:
            g.home();
            break;
        case key::kEnd:
            g.end();
            break;
        case key::kBackspace:
            // A read-only entry still uses up the editing keys but changes nothing; the moves
            // above remain available.
            if (!editable_)
                break;
            marked() ? removeMarked() : g.backSpace();
            break;
        case key::kDelete:
            if (!editable_)
                break;
            marked() ? removeMarked() : g.deleteChar();
            break;
        case key::ctrlLetter('T'):
            if (editable_)
                g.delWordRight();
            break;
        case key::kCtrlBackspace:
            if (editable_)
                g.delWordLeft();
            break;
        case key::ctrlLetter('Y'):
            if (editable_)
                g.delEnd();
            break;
        default:
            if (key < 32 || key > 255)
                return false;
            if (!editable_)
                break;
            removeMarked();
            // In a numeric Get a point or comma jumps to the decimal position instead of being
            // typed.
            if (g.type() == 'N' && (key == '.' || key == ','))
                g.toDecPos();
            else
                insertMode() ? g.insert(char(key)) : g.overstrike(char(key));
    }
    // Runs after plain caret moves as well, since the Get has moved its own position.
    syncFromGet();
    return true;
}

bool Sle::editKey(int key) {
    // These come first because they work on the mark, which the Get does not know.
    if (markKey(key) || clipboardKey(key, editable_))
        return true;
    if (get_)
        return getKey(key);
    return caretKey(key) || textKey(key);
}

bool Sle::markKey(int key) {
    switch (key) {
        // Passing true leaves the anchor in place, so the mark grows or shrinks at the caret's
        // end.
        case key::kShift + key::kLeft:
            moveCaret(caret_ - 1, true);
            return true;
        case key::kShift + key::kRight:
            moveCaret(caret_ + 1, true);
            return true;
        case key::kShift + key::kHome:
            moveCaret(1, true);
            return true;
        case key::kShift + key::kEnd:
            moveCaret(int(text_.size()) + 1, true);
            return true;
        case key::kInsert:
            // The insert mode is a shared setting and not a field of this entry, so the change
            // reaches beyond it. The repaint shows the other caret shape.
            setInsertMode(!insertMode());
            invalidateRect();
            return true;
        default:
            return false;
    }
}

bool Sle::caretKey(int key) {
    switch (key) {
        case key::kLeft:
            // With a mark, the arrow only collapses it to the end it points at: a mark from 3 to 6
            // leaves the caret at 3, or at 6 for the right arrow.
            moveCaret(marked() ? std::min(anchor_, caret_) : caret_ - 1, false);
            return true;
        case key::kRight:
            moveCaret(marked() ? std::max(anchor_, caret_) : caret_ + 1, false);
            return true;
        case key::kHome:
            moveCaret(1, false);
            return true;
        case key::kEnd:
            moveCaret(int(text_.size()) + 1, false);
            return true;
        default:
            return false;
    }
}

bool Sle::textKey(int key) {
    switch (key) {
        case key::kBackspace:
            // Returning true without an edit keeps the key from being handled elsewhere.
            if (!editable_)
                return true;
            if (marked())
                removeMarked();
            else if (caret_ > 1) {
                // Position p is index p - 1, so the character before the caret is at caret_ - 2:
                // in "abcd" with the caret at 4, the "c" goes and the caret moves to 3.
                text_.erase(std::size_t(caret_ - 2), 1);
                caret_ = anchor_ = caret_ - 1;
            }
            break;
        case key::kDelete:
            if (!editable_)
                return true;
            if (marked())
                removeMarked();
            else if (caret_ <= int(text_.size()))
                text_.erase(std::size_t(caret_ - 1), 1);
            break;
        case key::ctrlLetter('T'): {
            if (!editable_)
                return true;
            std::size_t at = std::size_t(caret_ - 1), end = at;
            // Deletes the rest of the word and then the blanks after it: "foo  bar" with the caret
            // at 1 becomes "bar". Starting on a blank, just the blanks go.
            while (end < text_.size() && !isBlank(text_[end]))
                ++end;
            while (end < text_.size() && isBlank(text_[end]))
                ++end;
            text_.erase(at, end - at);
            anchor_ = caret_;
            break;
        }
        case key::kCtrlBackspace: {
            if (!editable_)
                return true;
            std::size_t at = std::size_t(caret_ - 1), start = at;
            // The mirror image: first the blanks before the caret, then the word before them. At
            // the end of "foo bar  " this leaves "foo " with the caret at 5.
            while (start > 0 && isBlank(text_[start - 1]))
                --start;
            while (start > 0 && !isBlank(text_[start - 1]))
                --start;
            text_.erase(start, at - start);
            caret_ = anchor_ = int(start) + 1;
            break;
        }
        default:
            // Codes outside 32 to 255 are not text and are reported as unused.
            if (key < 32 || key > 255)
                return false;
            if (!editable_)
                return true;
            replaceMarked(std::string(1, char(key)));
    }
    // Shared ending of the edits that break out of the switch: the caret may have left the view.
    ensureCaretVisible();
    invalidateRect();
    return true;
}

bool Sle::useKey(int key) {
    // With the automatic keyboard off no key is used here.
    return autoKeyboard_ && editKey(key);
}

void Sle::handleEvent(int code, const Value& mp1, const Value& mp2) {
    // The caret and the focus look follow the focus.
    if (code == event::kFocusGained || code == event::kFocusLost)
        invalidateRect();
    Window::handleEvent(code, mp1, mp2);
}

bool Sle::nativeMouse(MouseAction action, int button, PointF local) {
    if (action == MouseAction::move) {
        // Dragging extends the mark from where the button went down.
        if (tracking_)
            moveCaret(positionAt(local.x), true);
        return false;
    }
    if (button != 1) {
        // The other buttons pass the focus to the proxy but leave caret and mark alone.
        if (auto p = focusProxy_.lock(); p && action == MouseAction::down)
            SetAppFocus(p);
        return false;
    }
    if (auto p = focusProxy_.lock(); p && action != MouseAction::up)
        SetAppFocus(p);
    switch (action) {
        case MouseAction::down:
            tracking_ = true;
            // With Shift held, the click extends the existing mark instead of starting anew.
            moveCaret(positionAt(local.x), input::shiftDown());
            break;
        case MouseAction::doubleClick: {
            // Ends the drag, so that pointer moves before the release do not disturb the marked
            // word.
            tracking_ = false;
            // A click behind the text counts as one on the last character.
            int pos = std::min(positionAt(local.x), std::max(1, int(text_.size())));
            if (text_.empty())
                break;
            // Marks the run of the same kind around the click, either a word or blanks. In "ab
            // cd" a click on "b" marks from 1 to 3 and one on a blank from 3 to 5, the end being
            // one past the run.
            bool blank = isBlank(text_[std::size_t(pos - 1)]);
            int s = pos, e = pos;
            while (s > 1 && isBlank(text_[std::size_t(s - 2)]) == blank)
                --s;
            while (e <= int(text_.size()) && isBlank(text_[std::size_t(e - 1)]) == blank)
                ++e;
            setMarked(s, e);
            break;
        }
        case MouseAction::up:
            tracking_ = false;
            break;
        case MouseAction::move:
            break;
    }
    return false;
}

void Sle::drawLook(PS& ps) {
    Size size = ps.size();
    bool enabled = acceptsInput();
    // Disabled and read-only entries both get the gray field; only disabled ones also get gray
    // text.
    drawSunkenField(ps, size, enabled && editable_ ? colorBG() : kColorPaleGray);
    usePartFont(ps, *this);
    std::string s = shown();
    std::string visible = s.substr(std::size_t(std::min<int>(firstChar_ - 1, int(s.size()))));
    int x = textX();
    int h = lineHeight(ps);
    int bottom = (size.height - h) / 2;
    int baseline = bottom + descent(ps);
    ps.setTextAlignment(kAlignLeft, kVAlignDefault);
    ps.setTextColor(enabled ? colorFG() : kDisabledTextColor);
    ps.drawText(PointF{double(x), double(baseline)}, visible);
    bool focus = hasFocusLook();
    // Positions outside the shown text are pulled to its edges, so a mark that starts left of the
    // view is drawn from the first shown character.
    auto xAt = [&](int pos) {
        int n = std::clamp(pos - firstChar_, 0, int(visible.size()));
        return x + widthOf(std::string_view(visible).substr(0, std::size_t(n)));
    };
    int s1 = std::min(anchor_, caret_), s2 = std::max(anchor_, caret_);
    bool listEntry = !editable_ && focusProxy_.lock();
    // Reported on each paint, ahead of the early return below, so that an entry that has lost its
    // caret says so too.
    caret::drawnBy(*this, focus && enabled && s1 == s2 && !listEntry);
    if (focus && listEntry) {
        // The entry of a drop-down list has no caret: the focus shows as its whole field marked.
        ps.setAreaColor(kMarkColor);
        ps.box({2, 2}, {double(size.width - 3), double(size.height - 3)}, kBoxFill);
        ps.setTextColor(kMarkTextColor);
        ps.drawText(PointF{double(x), double(baseline)}, visible);
        return;
    }
    if (focus && s1 != s2) {
        // The marked characters, white on dark blue.
        int a = std::max(s1, firstChar_), b = s2;
        // False when the whole mark is scrolled off to the left.
        if (a < b) {
            ps.setAreaColor(kMarkColor);
            // Box corners are inclusive, hence the -1 at the right and the top. The box covers the
            // characters, so they are drawn again on it.
            ps.box({double(xAt(a)), double(bottom)}, {double(xAt(b) - 1), double(bottom + h - 1)}, kBoxFill);
            ps.setTextColor(kMarkTextColor);
            ps.drawText(PointF{double(xAt(a)), double(baseline)},
                        std::string_view(s).substr(std::size_t(a - 1), std::size_t(b - a)));
        }
    }
    // Drawn only in the visible phase of the blinking, and not while text is marked.
    if (focus && enabled && s1 == s2 && caret::shown()) {
        int cx = xAt(caret_);
        // Past the last character there is nothing to replace, so overstrike falls back to the
        // thin caret there.
        if (overstrike() && caret_ <= int(s.size())) {
            // The block caret of overstrike covers the character it will replace.
            int w = std::max(2, widthOf(std::string_view(s).substr(std::size_t(caret_ - 1), 1)));
            ps.setAreaColor(kColorNeutral);
            ps.box({double(cx), double(bottom)}, {double(cx + w - 1), double(bottom + h - 1)}, kBoxFill);
            ps.setTextColor(kMarkTextColor);
            ps.drawText(PointF{double(cx), double(baseline)},
                        std::string_view(s).substr(std::size_t(caret_ - 1), 1));
        } else {
            ps.setLineColor(kColorNeutral);
            // One pixel left of the character, which for the first one falls into the margin kept
            // by kPad.
            ps.drawLine(PointF{double(cx - 1), double(bottom)},
                        PointF{double(cx - 1), double(bottom + h - 1)});
        }
    }
}

}  // namespace host
