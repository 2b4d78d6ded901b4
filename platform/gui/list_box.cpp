/*
 * Keeps rows of text and their marks in two parallel vectors, scrolls them and draws them. Keys
 * come in through useKey() and clicks through nativeMouse(); both change cursor, anchor and marks
 * directly, then call userChanged(), which compares the marks with a copy taken beforehand and
 * queues an event only for a difference. Program calls such as setData() skip that step. Row
 * numbers count from 1 while the vectors count from 0, so row accesses subtract one. The list and
 * its scroll bar drive each other: syncBar() pushes range and position to the bar, and the bar
 * calls setTopItem() when the user moves it.
 */
#include "platform/gui/list_box.h"

#include <algorithm>

#include "platform/core/cp850.h"
#include "platform/core/swap_setting.h"
#include "platform/events/event_codes.h"
#include "platform/events/event_queue.h"
#include "platform/events/key_codes.h"
#include "platform/gfx/font.h"
#include "platform/gui/focus.h"
#include "platform/gui/input.h"
#include "platform/gui/part_look.h"
#include "platform/gui/scroll_bar.h"
#include "platform/gui/system_metrics.h"

namespace host {
namespace {
constexpr int kPad = 2;

// Keys the library's list box hands to its dialog itself before it gives them to the part.
bool forwardedByLibrary(int key) {
    // Using these keys means only answering true for them; listKey() asks here last, so Space,
    // Enter and the navigation keys have had their turn.
    return (key >= 1 && key <= 26 && key != key::kTab) ||
           (key >= key::ctrl(key::kVirtual + '0') && key <= key::ctrl(key::kVirtual + '9')) ||
           (key >= key::kCtrl + key::f(1) && key <= key::kCtrl + key::f(12));
}
}  // namespace

// The list's own scroll bar: it moves the rows shown instead of evaluating a slot, so the library
// sees the list alone.
class ListScrollBar : public ScrollBar {
public:
    explicit ListScrollBar(ListBox* list) : list_(list) {}
    void handleEvent(int code, const Value& mp1, const Value& mp2) override {
        if (code != event::kScroll) {
            ScrollBar::handleEvent(code, mp1, mp2);
            return;
        }
        int command = mp1.isArray() && mp1.array()->size() > 1 ? int((*mp1.array())[1].number()) : 0;
        // The slider already stands where the user left it; the rows follow it as it is now.
        if (status() == 1 && (command == kScrollSliderMoving || command == kScrollEnded))
            list_->setTopItem(int(getData()));
    }
    bool takesFocusOnClick() const override { return false; }
    bool nativeMouse(MouseAction action, int button, PointF local) override {
        // A click on the bar is a click on the list for the focus (a combo box's list keeps open).
        if (action == MouseAction::down)
            list_->giveFocusOnClick();
        return ScrollBar::nativeMouse(action, button, local);
    }

protected:
    bool stepsItself() const override { return true; }

private:
    ListBox* list_;  // the list owns the bar
};

ListBox::ListBox() {
    tabStop(true);
    setColorBG(kFieldColor);
}

const Class& ListBox::classObject() const {
    static const Class c("HostListBox", {&Window::classObject(), &dataBindingClass()});
    return c;
}

int ListBox::markMode(std::optional<int> v) {
    // A mode outside 1 to 3 is passed on as nothing, so it reads the setting without changing it.
    return swapSetting(markMode_, v && *v >= kMarkSingle && *v <= kMarkExtended ? v : std::nullopt);
}

int ListBox::addItem(const std::string& text) {
    return insItem(numItems() + 1, text);
}

int ListBox::insItem(int pos, const std::string& text) {
    pos = std::clamp(pos, 1, numItems() + 1);
    items_.insert(items_.begin() + (pos - 1), text);
    marked_.insert(marked_.begin() + (pos - 1), false);
    // The cursor stays with its text: with the cursor on row 3, an insert at row 2 moves it to 4.
    // The first row added to an empty list gets the cursor, unmarked.
    if (cursor_ >= pos)
        ++cursor_;
    if (cursor_ == 0)
        cursor_ = 1;
    syncBar();
    invalidateRect();
    return pos;
}

bool ListBox::setItem(int pos, const std::string& text) {
    if (pos < 1 || pos > numItems())
        return false;
    items_[std::size_t(pos - 1)] = text;
    invalidateRect();
    return true;
}

bool ListBox::delItem(int pos) {
    if (pos < 1 || pos > numItems())
        return false;
    items_.erase(items_.begin() + (pos - 1));
    marked_.erase(marked_.begin() + (pos - 1));
    // Deleting row 2 with the cursor on 4 moves it to 3, still on the same text. Deleting the last
    // row under the cursor moves it up one, and to 0 when the list becomes empty; numItems() is
    // already the new count here.
    if (cursor_ > pos || cursor_ > numItems())
        --cursor_;
    top_ = std::clamp(top_, 1, std::max(1, numItems()));
    syncBar();
    invalidateRect();
    return true;
}

void ListBox::clear() {
    items_.clear();
    marked_.clear();
    cursor_ = anchor_ = 0;
    pickingByKeys_ = false;
    top_ = 1;
    syncBar();
    invalidateRect();
}

std::string ListBox::getItem(int pos) const {
    return pos >= 1 && pos <= numItems() ? items_[std::size_t(pos - 1)] : std::string();
}

std::vector<int> ListBox::markedRows() const {
    std::vector<int> rows;
    for (std::size_t i = 0; i < marked_.size(); ++i)
        if (marked_[i])
            rows.push_back(int(i) + 1);
    return rows;
}

Value ListBox::shownValue() const {
    Array rows;
    for (int r : markedRows())
        rows.push_back(Value(r));
    return Value::array(std::move(rows));
}

Value ListBox::setData(const Value& rows, bool mark) {
    std::vector<int> given;
    if (rows.isNumber())
        given.push_back(int(rows.number()));
    else if (rows.isArray())
        for (const Value& v : *rows.array())
            if (v.isNumber())
                given.push_back(int(v.number()));
    for (int r : given) {
        // Numbers outside the list are passed over, not refused. When marking in single mode, each
        // valid row clears the one before, so of {2, 5} only 5 stays marked.
        if (r < 1 || r > numItems())
            continue;
        if (mark && markMode_ == kMarkSingle)
            std::fill(marked_.begin(), marked_.end(), false);
        marked_[std::size_t(r - 1)] = mark;
        if (mark)
            cursor_ = anchor_ = r;
    }
    ensureCursorVisible();
    invalidateRect();
    return shownValue();
}

void ListBox::setTopItem(int row) {
    top_ = std::clamp(row, 1, std::max(1, numItems()));
    syncBar();
    invalidateRect();
}

void ListBox::created() {
    // The bar starts without position or size and syncBar() gives it both. Until this point bar_
    // is null and syncBar() returns at once, so rows may be added before the window exists.
    bar_ = make<ListScrollBar>(this);
    auto self = selfWindow();
    bar_->create(self, self, PointF{}, SizeF{}, presParams(), false);
    syncBar();
}

void ListBox::sizeChanged(SizeF oldSize) {
    syncBar();
    Window::sizeChanged(oldSize);
}

void ListBox::syncBar() {
    if (!bar_ || status() != 1)
        return;
    int shown = visibleRows();
    bool needed = numItems() > shown;
    SizeF s = currentSize();
    const double width = metrics::kScrollBarWidth;
    bar_->setPosAndSize({std::max(0.0, s.width - kPad - width), double(kPad)},
                        {std::min(width, s.width), std::max(0.0, s.height - 2 * kPad)});
    // The last position puts the last row at the bottom: 10 rows with 4 shown give 1 to 7, and
    // from row 7 the list shows 7 to 10.
    bar_->setRange({1, double(std::max(1, numItems() - shown + 1))});
    bar_->pageSize(double(shown));
    bar_->setData(top_);
    if (needed != bar_->isVisible())
        needed ? bar_->show() : bar_->hide();
}

int ListBox::rowsRight() const {
    int right = roundCoordinate(currentSize().width) - 1 - kPad;
    return bar_ && bar_->isVisible() ? right - metrics::kScrollBarWidth : right;
}

void ListBox::giveFocusOnClick() {
    if (auto p = focusProxy_.lock())
        SetAppFocus(p);
    else if (acceptsInput())
        SetAppFocus(selfWindow());
}

bool ListBox::nativeWheel(int notches, PointF) {
    // The wheel stops at the last full page, whereas setTopItem() alone would allow the last row
    // to stand at the top.
    int last = std::max(1, numItems() - visibleRows() + 1);
    int top = std::clamp(top_ - notches * metrics::kWheelLines, 1, last);
    if (top != top_)
        setTopItem(top);
    return true;
}

int ListBox::rowHeight() const {
    // At least 1, because visibleRows() and rowAt() divide by it.
    return std::max(1, textExtent(fontCompoundName(), "Ag").height + 2);
}

int ListBox::visibleRows() const {
    return std::max(1, (roundCoordinate(currentSize().height) - 2 * kPad) / rowHeight());
}

void ListBox::ensureCursorVisible() {
    if (cursor_ < 1)
        return;
    // Scrolls just far enough: with 4 rows shown from row 5, a cursor on 12 makes row 9 the first,
    // so 12 is the last shown.
    if (cursor_ < top_)
        top_ = cursor_;
    else if (cursor_ >= top_ + visibleRows())
        top_ = cursor_ - visibleRows() + 1;
    syncBar();
}

int ListBox::rowAt(PointF local) const {
    // y grows upward, so the distance is taken from the top edge. The test for negative values is
    // needed because integer division rounds toward zero, and a point in the top padding would
    // otherwise hit the first row.
    int fromTop = roundCoordinate(currentSize().height) - kPad - int(local.y);
    if (fromTop < 0)
        return 0;
    int row = top_ + fromTop / rowHeight();
    return row >= 1 && row <= numItems() ? row : 0;
}

void ListBox::markOnly(int row) {
    std::fill(marked_.begin(), marked_.end(), false);
    if (row >= 1 && row <= numItems())
        marked_[std::size_t(row - 1)] = true;
}

void ListBox::postTo(int code) {
    auto proxy = focusProxy_.lock();
    PostAppEvent(code, Value(), Value(), proxy ? proxy : selfWindow());
}

// The marking is applied natively; the event follows only when it really changed.
void ListBox::userChanged(const std::vector<bool>& before) {
    // Redraw even without a new mark, since the cursor may have moved.
    invalidateRect();
    if (before == marked_)
        return;
    if (userMarkHook_)
        userMarkHook_();
    postTo(event::kItemMarked);
}

// Moves the cursor by a navigation key and marks as the mode and the modifiers say.
void ListBox::moveCursor(int row, int key) {
    if (numItems() == 0)
        return;
    row = std::clamp(row, 1, numItems());
    // The copy has to be taken before the marks change, as userChanged() compares against it. In
    // mode 2 none of the branches below applies and only the cursor moves.
    auto before = marked_;
    cursor_ = row;
    bool shift = key & key::kShift, ctrl = key & key::kCtrl;
    if (markMode_ == kMarkSingle) {
        markOnly(row);
        anchor_ = row;
    } else if (markMode_ == kMarkExtended && !ctrl) {
        if (shift) {
            // A range replaces all earlier marks and leaves the anchor alone, so the next
            // Shift+arrow grows or shrinks it: anchor 3 and cursor 6 mark 3 to 6, and one step up
            // marks 3 to 5. The anchor is 0 while nothing has set it, hence the test for r.
            std::fill(marked_.begin(), marked_.end(), false);
            for (int r = std::min(anchor_, row); r <= std::max(anchor_, row); ++r)
                if (r >= 1)
                    marked_[std::size_t(r - 1)] = true;
            pickingByKeys_ = false;
        } else if (!pickingByKeys_) {
            markOnly(row);
            anchor_ = row;
        }
    }
    ensureCursorVisible();
    userChanged(before);
}

bool ListBox::listKey(int key) {
    // Shift and Ctrl are taken off only to find the key; moveCursor() gets the full code. Moves
    // past either end are clamped there.
    int plain = key & ~(key::kShift | key::kCtrl);
    if ((key & key::kAlt) == 0) {
        switch (plain) {
            case key::kUp:
                moveCursor(cursor_ - 1, key);
                return true;
            case key::kDown:
                moveCursor(cursor_ + 1, key);
                return true;
            case key::kPgUp:
                moveCursor(cursor_ - visibleRows(), key);
                return true;
            case key::kPgDn:
                moveCursor(cursor_ + visibleRows(), key);
                return true;
            case key::kHome:
                moveCursor(1, key);
                return true;
            case key::kEnd:
                moveCursor(numItems(), key);
                return true;
            default:
                break;
        }
    }
    if (key == key::kSpace || key == key::kCtrl + key::kSpace) {
        if (cursor_ >= 1) {
            auto before = marked_;
            const auto row = std::size_t(cursor_ - 1);
            if (markMode_ == kMarkSingle) {
                markOnly(cursor_);
            } else if (markMode_ == kMarkExtended && key == key::kSpace && !pickingByKeys_) {
                // The row the arrows marked on their way is the user's first choice: Space keeps
                // it (a toggle would take it off again) and from now on the arrows only move.
                marked_[row] = true;
                pickingByKeys_ = true;
            } else {
                // Reached in mode 2, for Ctrl+Space in mode 3, and there also for a plain Space
                // after the first, until picking ends.
                marked_[row] = !marked_[row];
            }
            anchor_ = cursor_;
            userChanged(before);
        }
        return true;
    }
    if (key == key::kEnter) {
        // An empty list has no item to take: a caller told otherwise would act on no choice.
        if (numItems() > 0)
            postTo(event::kItemSelected);
        return true;
    }
    return forwardedByLibrary(key);
}

bool ListBox::jumpToInitial(unsigned char c) {
    unsigned char wanted = cp850::toUpper(c);
    int n = numItems();
    for (int i = 1; i <= n; ++i) {
        // Tries the rows after the cursor first and the cursor's own row last. With 5 rows and the
        // cursor on 5, i = 1 gives (5 - 1 + 1 + 5) % 5 + 1 = 1. An empty list never enters the
        // loop, so there is no division by zero.
        int row = (cursor_ - 1 + i + n) % n + 1;
        const std::string& text = items_[std::size_t(row - 1)];
        if (!text.empty() && cp850::toUpper(static_cast<unsigned char>(text[0])) == wanted) {
            moveCursor(row, 0);
            return true;
        }
    }
    return false;
}

bool ListBox::useKey(int key) {
    return listKey(key);
}

void ListBox::handleEvent(int code, const Value& mp1, const Value& mp2) {
    if (code == event::kFocusGained || code == event::kFocusLost)
        invalidateRect();
    Window::handleEvent(code, mp1, mp2);
}

bool ListBox::nativeMouse(MouseAction action, int button, PointF local) {
    if (auto p = focusProxy_.lock(); p && action == MouseAction::down)
        SetAppFocus(p);
    if (button != 1 || (action != MouseAction::down && action != MouseAction::doubleClick))
        return false;
    int row = rowAt(local);
    if (row == 0)
        return false;
    if (action == MouseAction::doubleClick) {
        // The first press of the pair has already moved the cursor and set the marks, so this only
        // reports the choice.
        postTo(event::kItemSelected);
        return false;
    }
    auto before = marked_;
    cursor_ = row;
    if (markMode_ == kMarkMultiple || (markMode_ == kMarkExtended && input::ctrlDown())) {
        marked_[std::size_t(row - 1)] = !marked_[std::size_t(row - 1)];
        anchor_ = row;
    } else if (markMode_ == kMarkExtended && input::shiftDown() && anchor_ >= 1) {
        // Shift+click keeps the anchor where it is; the other two branches move it to the clicked
        // row.
        std::fill(marked_.begin(), marked_.end(), false);
        for (int r = std::min(anchor_, row); r <= std::max(anchor_, row); ++r)
            marked_[std::size_t(r - 1)] = true;
    } else {
        markOnly(row);
        anchor_ = row;
        pickingByKeys_ = false;
    }
    userChanged(before);
    return false;
}

void ListBox::drawLook(PS& ps) {
    Size size = ps.size();
    bool enabled = acceptsInput();
    drawSunkenField(ps, size, enabled ? colorBG() : kColorPaleGray);
    usePartFont(ps, *this);
    ps.setTextAlignment(kAlignLeft, kVAlignDefault);
    int rh = rowHeight();
    int right = rowsRight();
    auto proxy = focusProxy_.lock();
    bool focus = proxy ? proxy->hasInputFocus() : hasInputFocus();
    for (int r = top_; r <= numItems(); ++r) {
        int y2 = size.height - 1 - kPad - (r - top_) * rh;
        int y1 = y2 - rh + 1;
        if (y2 < kPad)
            break;
        // The lowest row may be cut off. At height 90 and row height 16 the sixth row would cover
        // -8 to 7, and its box is cut to 2 to 7; the text still uses the uncut position.
        y1 = std::max(y1, kPad);
        bool mark = marked_[std::size_t(r - 1)];
        if (mark) {
            ps.setAreaColor(enabled ? kMarkColor : kColorDarkGray);
            ps.box({double(kPad), double(y1)}, {double(right), double(y2)}, kBoxFill);
        }
        ps.setTextColor(mark ? kMarkTextColor : enabled ? colorFG() : kDisabledTextColor);
        ps.drawText(PointF{double(kPad + 2), double(y2 - rh + 1 + 1 + descent(ps))},
                    items_[std::size_t(r - 1)]);
        if (focus && r == cursor_)
            drawFocusRect(ps, {kPad, y1, right, y2});
    }
}

}  // namespace host
