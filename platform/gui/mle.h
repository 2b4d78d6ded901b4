#pragma once
// The host multi-line entry: a text with CR LF line ends in a sunken field, word-wrapped to the
// field's width (a deterministic layout, see TextWrap), with a caret, a marking and the clipboard.
// It has no length limit.
//
// Keys it uses: characters, Enter (a new line), Backspace, Delete, the arrows, PgUp, PgDn, Home,
// End (of the line), Ctrl+Home, Ctrl+End (of the text), their Shift forms for marking, the
// clipboard keys Ctrl+C/X/V, Ctrl+Insert, Shift+Insert, Shift+Delete, and Insert (it always
// inserts: the library keeps the insert mode itself). Esc, Ctrl+Tab and the Ctrl navigation keys
// 0x90021 to 0x90028 count as used too: the library posts them to the dialog itself, so the part
// must not hand them up a second time. Every other key, Tab included, goes to the host parent.
//
// getData answers the text without writing through the binding (the library's entry writes).

#include <array>
#include <optional>
#include <string>

#include "platform/gui/data_binding.h"
#include "platform/gui/text_wrap.h"
#include "platform/gui/window.h"

namespace host {

class Mle : public Window, public DataBinding {
public:
    Mle();
    const Class& classObject() const override;

    // Settings; each answers the value held before.
    bool editable(std::optional<bool> v = {});
    bool wordWrap(std::optional<bool> v = {});
    bool horizScroll(std::optional<bool> v = {});
    bool vertScroll(std::optional<bool> v = {});

    const std::string& text() const { return text_; }
    // undoBuffer: the text of the last setData.
    const std::string& undoBuffer() const { return undoBuffer_; }
    void clear();
    Value getData() override { return Value(text_); }

    // Marking {start, end}, 1-based, end exclusive, as for the single-line entry.
    std::array<int, 2> queryMarked() const { return {anchor_, caret_}; }
    void setMarked(int start, int end);

    bool copyMarked();
    bool pasteMarked();
    bool deleteMarked();

    // Lines as the field shows them now.
    TextWrap layout() const;
    int lineFromChar(int pos) const { return layout().lineFromChar(pos); }
    int charFromLine(int line) const { return layout().charFromLine(line); }
    // The first line shown.
    int topLine() const { return topLine_; }

    bool takesFocusOnClick() const override { return true; }
    bool nativeMouse(MouseAction action, int button, PointF local) override;
    void handleEvent(int code, const Value& mp1, const Value& mp2) override;

protected:
    void drawLook(PS& ps) override;
    bool useKey(int key) override;
    void showValue(const Value& v) override;
    Value shownValue() const override { return Value(text_); }

private:
    int wrapWidth() const;
    int visibleLines() const;
    int lineHeightPx() const;
    void moveCaret(int pos, bool extend);
    void moveLines(int delta, bool extend);
    void ensureCaretVisible();
    void removeMarked();
    void insertText(const std::string& s);
    int positionAt(PointF local) const;
    bool marked() const { return anchor_ != caret_; }

    std::string text_;
    std::string undoBuffer_;
    int caret_ = 1;
    int anchor_ = 1;
    int topLine_ = 1;
    bool editable_ = true;
    bool wordWrap_ = true;
    bool horizScroll_ = false;
    bool vertScroll_ = false;
    bool tracking_ = false;
};

}  // namespace host
