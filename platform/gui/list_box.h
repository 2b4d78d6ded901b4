#pragma once
// The host list box: rows of text (1-based) in a sunken field, with a cursor row and marked rows.
//
// markMode 1 marks one row at a time; 2 toggles rows one by one; 3 is the extended mode (a click
// marks one row, Shift+click a range, Ctrl+click toggles; the arrows with Shift extend, with Ctrl
// move the cursor alone). Every change of the marking the user makes queues the item-marked event
// (1048850) after it is applied; Enter and a double click queue the item-selected event (1048848).
// Changes made by the program (setData, addItem, ...) queue nothing.
//
// Keys it uses: the arrows, PgUp, PgDn, Home, End (Shift and Ctrl forms too), Space, Enter. Ctrl+A
// to Ctrl+Z (not Tab), Ctrl+0 to Ctrl+9 and Ctrl+F1 to Ctrl+F12 count as used as well: the library
// hands them to the dialog itself, so the part must not hand them up a second time. Every other
// key goes to the host parent. A right button press evaluates the RbDown slot with its position.
// With more rows than fit, a vertical scroll bar along the right edge moves the rows shown (the
// cursor and the marking stay), as the wheel does.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/gui/data_binding.h"
#include "platform/gui/window.h"

namespace host {

class ScrollBar;

inline constexpr int kMarkSingle = 1;
inline constexpr int kMarkMultiple = 2;
inline constexpr int kMarkExtended = 3;

class ListBox : public Window, public DataBinding {
public:
    ListBox();
    const Class& classObject() const override;

    // markMode: answers the mode held before.
    int markMode(std::optional<int> v = {});

    // --- Rows ---
    // addItem: appends; answers the new row's number.
    int addItem(const std::string& text);
    // insItem: inserts before row pos (0 counts as 1; beyond the end appends); answers the row.
    int insItem(int pos, const std::string& text);
    // setItem: replaces a row's text; false for a row that does not exist.
    bool setItem(int pos, const std::string& text);
    // delItem: removes a row; false for a row that does not exist.
    bool delItem(int pos);
    void clear();
    int numItems() const { return int(items_.size()); }
    // getItem: a row's text, "" for a row that does not exist.
    std::string getItem(int pos) const;

    // --- Marking ---
    using DataBinding::setData;
    // The marked rows in ascending order (also what getData answers, as an array of numbers).
    std::vector<int> markedRows() const;
    // setData(rows, mark): a row number or an array of them. Marking in mode 1 marks the row and
    // unmarks every other; in the other modes it changes only the rows given. Unmarking changes
    // only the rows given. Queues no event.
    Value setData(const Value& rows, bool mark);
    // The cursor row, 0 when the list is empty.
    int cursor() const { return cursor_; }
    // The first row shown, and how many rows the list shows at once.
    int topItem() const { return top_; }
    void setTopItem(int row);
    int visibleRows() const;

    // Clicks give the focus to `proxy` and the events go to it (a combo box's list).
    void setFocusProxy(const std::shared_ptr<Window>& proxy) { focusProxy_ = proxy; }
    // Runs after every marking the user made, before the event is queued (the combo box follows).
    void setUserMarkHook(std::function<void()> hook) { userMarkHook_ = std::move(hook); }
    // Applies a key as the part would; answers whether it used it.
    bool listKey(int key);
    // Moves the cursor, as the user does, to the next row after it whose text starts with the
    // character (either case), going round past the end; false when no row does.
    bool jumpToInitial(unsigned char c);
    // The row under a point of the part, 0 when none.
    int rowAt(PointF local) const;
    int rowHeight() const;

    bool takesFocusOnClick() const override { return focusProxy_.expired(); }
    bool nativeMouse(MouseAction action, int button, PointF local) override;
    // Scrolls the rows shown; the cursor and the marking stay.
    bool nativeWheel(int notches, PointF local) override;
    void handleEvent(int code, const Value& mp1, const Value& mp2) override;

    // A click on the list or its bar gives the focus to the list, or to its focus proxy.
    void giveFocusOnClick();
    // The scroll bar beside the rows, shown only while they do not all fit; nothing before create.
    const std::shared_ptr<ScrollBar>& scrollBar() const { return bar_; }

protected:
    void created() override;
    void sizeChanged(SizeF oldSize) override;
    void drawLook(PS& ps) override;
    bool useKey(int key) override;
    void showValue(const Value& v) override { setData(v, true); }
    Value shownValue() const override;

private:
    void markOnly(int row);
    void moveCursor(int row, int key);
    void userChanged(const std::vector<bool>& before);
    void postTo(int code);
    void ensureCursorVisible();
    // Shows the bar when the rows do not all fit and puts its slider at the first row shown.
    void syncBar();
    int rowsRight() const;

    friend class ListScrollBar;

    std::vector<std::string> items_;
    std::vector<bool> marked_;
    int cursor_ = 0;
    int anchor_ = 0;
    // Extended mode: once Space has taken a row by keyboard, the arrows only move the cursor so
    // that further rows can be added; a plain click or a Shift range starts afresh.
    bool pickingByKeys_ = false;
    int top_ = 1;
    int markMode_ = kMarkSingle;
    std::weak_ptr<Window> focusProxy_;
    std::function<void()> userMarkHook_;
    std::shared_ptr<ScrollBar> bar_;
};

}  // namespace host
