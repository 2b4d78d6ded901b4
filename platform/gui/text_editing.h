#pragma once
// The text, caret and marking of the entry parts and what they do alike with them: marking, moving
// the caret, and copying, cutting, pasting and deleting the marked text. Positions are 1-based;
// the marking is {anchor, caret}, end exclusive, and runs from right to left when the caret stands
// before the anchor.
//
// An entry supplies what differs: the form a pasted text takes (one line, or CR LF line ends), how
// text goes in at the caret, where the caret may stand, what a copy without a marking takes, and
// how the view follows the caret. Used with the host lock held, like the part it is mixed into.

#include <array>
#include <optional>
#include <string>

namespace host {

// The text with every line end (CR, LF or CR LF) made CR LF, as a multi-line entry keeps it.
std::string withCrLfLineEnds(const std::string& text);

class TextEditing {
public:
    virtual ~TextEditing() = default;

    const std::string& text() const { return text_; }
    // {anchor, caret}; {p, p}: the caret at p without marking.
    std::array<int, 2> queryMarked() const { return {anchor_, caret_}; }
    // Both ends clamped to 1 .. length + 1.
    void setMarked(int start, int end);

    // Each answers whether it did anything; a clipboard that cannot be opened does nothing.
    bool copyMarked();
    bool cutMarked();
    bool pasteMarked();
    bool deleteMarked();

protected:
    bool marked() const { return anchor_ != caret_; }
    int markStart() const { return anchor_ < caret_ ? anchor_ : caret_; }
    int markEnd() const { return anchor_ < caret_ ? caret_ : anchor_; }

    // Moves the caret (clamped, then to where it may stand); extend keeps the anchor.
    void moveCaret(int pos, bool extend);
    // The marking, if any, gives way to the text.
    void replaceMarked(const std::string& s);
    // The clipboard keys (Ctrl+C, Ctrl+X, Ctrl+V, Ctrl+Insert, Shift+Delete, Shift+Insert): applies
    // one, cutting and pasting only when editable, and answers whether the key was one of them.
    bool clipboardKey(int key, bool editable);

    // Takes the marked text out; the caret stands where it began.
    virtual void removeMarked();
    // Puts a text in at the caret, as typing would, and leaves the caret after it.
    virtual void putText(const std::string& s) = 0;
    // The clipboard's text in the form the entry holds text.
    virtual std::string pastedText(const std::string& clip) const = 0;
    // The range a copy takes: the marking, or nothing to copy when there is none.
    virtual std::optional<std::array<int, 2>> copiedRange() const;
    // Where the caret stands when it is put at pos (already within the text).
    virtual int caretStop(int pos) const { return pos; }
    // The caret was put somewhere new by moveCaret.
    virtual void caretPlaced() {}
    // Brings the caret into view and repaints.
    virtual void followCaret() = 0;

    std::string text_;
    int caret_ = 1;
    int anchor_ = 1;
};

}  // namespace host
