#pragma once
// The host single-line entry: one line of code page 850 text in a sunken field, with a caret,
// a marking made with the mouse or the Shift keys, and scrolling when the text is wider than the
// field.
//
// Keys: with autoKeyboard off (the library's entries) the part applies no key and hands every key
// to its host parent. With autoKeyboard on it uses characters, Backspace, Delete, Left, Right,
// Home, End and their Shift forms, Insert (switches the runtime insert mode), Ctrl+T and
// Ctrl+Backspace (delete a word), the clipboard keys Ctrl+C/X/V, Ctrl+Insert, Shift+Insert,
// Shift+Delete; every other key goes to the host parent. Typing follows the runtime insert mode:
// insert, or overstrike with a block caret. The text never grows past bufferLength; a longer
// paste is cut to it.
//
// Marking and the clipboard are TextEditing's: a copy takes the marked text, or the character
// under an overstrike block caret; a pasted text ends at its first line break.
//
// With a Get editing object attached (editWith), the keys go to the Get, so typing respects its
// picture (digits only at "9", the cursor moves over literals) and the part shows the Get's buffer.
//
// The mouse sets the caret and the marking natively, before the button events are queued; a
// double click marks the word under the pointer.

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "platform/gui/data_binding.h"
#include "platform/gui/text_editing.h"
#include "platform/gui/window.h"

namespace host {

class Get;

inline constexpr int kSleAlignLeft = 1;
inline constexpr int kSleAlignRight = 2;
inline constexpr int kSleAlignCenter = 3;

class Sle : public Window, public DataBinding, public TextEditing {
public:
    Sle();
    const Class& classObject() const override;

    // --- Settings; each answers the value held before the call ---
    // bufferLength: the most characters the user can make the text hold.
    int bufferLength(std::optional<int> v = {});
    // Align: kSleAlignLeft, kSleAlignRight, kSleAlignCenter.
    int align(std::optional<int> v = {});
    // unReadable: a secret entry shows one "*" per character.
    bool unReadable(std::optional<bool> v = {});
    // editable: off shows the text and takes the focus, but no key changes the text.
    bool editable(std::optional<bool> v = {});
    // autoKeyboard: off leaves every key to the library (it hands them all up).
    bool autoKeyboard(std::optional<bool> v = {});

    // --- Text and marking (the marking's ends are clamped to 1 .. length + 1) ---
    // Shows a text; the caret goes to its start.
    void setText(const std::string& text);
    // clear: empties the text.
    void clear();
    // SetFirstChar: the first character shown.
    void setFirstChar(int n);
    int firstChar() const { return firstChar_; }

    // Typing goes through the Get from now on (nothing detaches it); the part shows its buffer.
    void editWith(std::shared_ptr<Get> get);
    const std::shared_ptr<Get>& get() const { return get_; }

    // Clicks give the focus to `proxy` instead (a combo box's entry); the focus look follows it.
    void setFocusProxy(const std::shared_ptr<Window>& proxy) { focusProxy_ = proxy; }
    // Applies a key as the part's own editing would; answers whether it used it.
    bool editKey(int key);

    bool takesFocusOnClick() const override { return focusProxy_.expired(); }
    bool keepsTheRelease() const override { return true; }
    bool nativeMouse(MouseAction action, int button, PointF local) override;
    void handleEvent(int code, const Value& mp1, const Value& mp2) override;

    // The character position (1-based, up to length + 1) under an x coordinate of the part.
    int positionAt(double x) const;

protected:
    void drawLook(PS& ps) override;
    bool useKey(int key) override;
    void showValue(const Value& v) override;
    Value shownValue() const override { return Value(text_); }
    void removeMarked() override;
    // Puts text at the caret as typing would, never beyond bufferLength.
    void putText(const std::string& s) override;
    std::string pastedText(const std::string& clip) const override;
    std::optional<std::array<int, 2>> copiedRange() const override;
    void caretPlaced() override;
    void followCaret() override;

private:
    std::string shown() const;
    bool hasFocusLook() const;
    bool overstrike() const;
    int textX() const;
    int widthOf(std::string_view s) const;
    void ensureCaretVisible();
    void syncFromGet();
    bool getKey(int key);
    // The phases of editKey: the keys that mark or switch the mode (also with a Get), the caret
    // moves without a Get, and the keys that change the text; each answers whether it took the key.
    bool markKey(int key);
    bool caretKey(int key);
    bool textKey(int key);

    int firstChar_ = 1;
    int bufferLength_ = 32;
    int align_ = kSleAlignLeft;
    bool unReadable_ = false;
    bool editable_ = true;
    bool autoKeyboard_ = true;
    bool tracking_ = false;
    std::shared_ptr<Get> get_;
    std::weak_ptr<Window> focusProxy_;
};

}  // namespace host
