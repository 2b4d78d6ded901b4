#pragma once
// The host multi-line entry: a text with CR LF line ends in a sunken field, word-wrapped to the
// field's width (a deterministic layout, see TextWrap), with a caret, a marking and the clipboard.
// It has no length limit. Marking and the clipboard are TextEditing's; a pasted text gets CR LF
// line ends.
//
// Keys it uses: characters, Enter (a new line), Backspace, Delete, the arrows, PgUp, PgDn, Home,
// End (of the line), Ctrl+Home, Ctrl+End (of the text), their Shift forms for marking, the
// clipboard keys Ctrl+C/X/V, Ctrl+Insert, Shift+Insert, Shift+Delete, and Insert (it always
// inserts: the library keeps the insert mode itself). Esc, Ctrl+Tab and the Ctrl navigation keys
// 0x90021 to 0x90028 count as used too: the library posts them to the dialog itself, so the part
// must not hand them up a second time. Every other key, Tab included, goes to the host parent.
//
// getData answers the text without writing through the binding (the library's entry writes).
//
// The view follows the caret. With vertScroll the field has a vertical scroll bar at its right
// (clicks and dragging move the lines shown; the caret stays where it is); with horizScroll one at
// its bottom, and the lines no longer wrap. Without word wrap a line wider than the field scrolls
// sideways to keep the caret in view.

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "platform/gui/data_binding.h"
#include "platform/gui/scroll_bar.h"
#include "platform/gui/text_editing.h"
#include "platform/gui/text_wrap.h"
#include "platform/gui/window.h"

namespace host {

class Mle : public Window, public DataBinding, public TextEditing {
public:
    Mle();
    const Class& classObject() const override;

    // Settings; each answers the value held before.
    bool editable(std::optional<bool> v = {});
    bool wordWrap(std::optional<bool> v = {});
    bool horizScroll(std::optional<bool> v = {});
    bool vertScroll(std::optional<bool> v = {});

    // undoBuffer: the text of the last setData.
    const std::string& undoBuffer() const { return undoBuffer_; }
    void clear();
    Value getData() override { return Value(text_); }

    // Lines as the field shows them now.
    TextWrap layout() const;
    int lineFromChar(int pos) const { return layout().lineFromChar(pos); }
    int charFromLine(int line) const { return layout().charFromLine(line); }
    // The first line shown.
    int topLine() const { return topLine_; }
    // How far the lines are scrolled to the left, in pixels.
    int scrolledLeft() const { return leftPx_; }
    // The scroll bars while vertScroll or horizScroll is on and the entry is created, else null.
    std::shared_ptr<ScrollBar> vertBar() const { return vertScroll_ ? vBar_ : nullptr; }
    std::shared_ptr<ScrollBar> horizBar() const { return horizScroll_ ? hBar_ : nullptr; }

    bool takesFocusOnClick() const override { return true; }
    bool keepsTheRelease() const override { return true; }
    bool nativeMouse(MouseAction action, int button, PointF local) override;
    // Scrolls the lines shown, as the scroll bar does; the caret stays.
    bool nativeWheel(int notches, PointF local) override;
    void handleEvent(int code, const Value& mp1, const Value& mp2) override;

protected:
    void created() override;
    void sizeChanged(SizeF oldSize) override;
    void drawLook(PS& ps) override;
    bool useKey(int key) override;
    void showValue(const Value& v) override;
    Value shownValue() const override { return Value(text_); }
    // Puts text at the caret as it is.
    void putText(const std::string& s) override;
    std::string pastedText(const std::string& clip) const override { return withCrLfLineEnds(clip); }
    // The caret never stands between CR and LF.
    int caretStop(int pos) const override;
    void followCaret() override;

private:
    friend class MleScrollBar;

    int wrapWidth() const;
    int textHeight() const;
    int lineWidthPx(int line, const TextWrap& wrap) const;
    // Makes, places and shows or hides the scroll bars as the settings say.
    void placeBars();
    // Brings the bars' ranges and sliders in line with the view.
    void syncBars();
    // A scroll bar moved the view.
    void scrolledTo(const ScrollBar& bar, double position);
    int visibleLines() const;
    int lineHeightPx() const;
    void moveLines(int delta, bool extend);
    void ensureCaretVisible();
    // The phases of useKey, each answering whether it took the key: the keys the part swallows
    // (Ctrl with a navigation key, Esc, Ctrl+Tab), the caret moves (Shift marks), the text's changes.
    bool swallowedKey(int key);
    bool caretKey(int key, bool shift);
    bool textKey(int key);
    int positionAt(PointF local) const;

    std::string undoBuffer_;
    int topLine_ = 1;
    int leftPx_ = 0;
    bool editable_ = true;
    bool wordWrap_ = true;
    bool horizScroll_ = false;
    bool vertScroll_ = false;
    bool tracking_ = false;
    std::shared_ptr<ScrollBar> vBar_, hBar_;
};

}  // namespace host
