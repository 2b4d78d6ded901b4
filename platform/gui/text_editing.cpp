/*
 * Edits a text through one caret and one anchor, with insertion, the pasted form and the view left
 * to the entry's overrides. Each change goes through removeMarked and putText, and the public
 * operations call followCaret once the text and caret are settled.
 */
#include "platform/gui/text_editing.h"

#include <algorithm>

#include "platform/events/key_codes.h"
#include "platform/gui/clipboard.h"

namespace host {

std::string withCrLfLineEnds(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The CR of a pair is dropped and its LF then writes both, so a CR LF isn't doubled:
        // "a\r\nb\rc" becomes "a\r\nb\r\nc".
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        if (text[i] == '\r' || text[i] == '\n')
            out += "\r\n";
        else
            out += text[i];
    }
    return out;
}

void TextEditing::setMarked(int start, int end) {
    int max = int(text_.size()) + 1;
    anchor_ = std::clamp(start, 1, max);
    caret_ = std::clamp(end, 1, max);
    followCaret();
}

void TextEditing::moveCaret(int pos, bool extend) {
    caret_ = caretStop(std::clamp(pos, 1, int(text_.size()) + 1));
    if (!extend)
        anchor_ = caret_;
    caretPlaced();
    followCaret();
}

void TextEditing::removeMarked() {
    if (!marked())
        return;
    // In "hello" with anchor 4 and caret 2, s is 2 and e is 4: two characters go from offset 1,
    // leaving "hlo".
    int s = markStart(), e = markEnd();
    text_.erase(std::size_t(s - 1), std::size_t(e - s));
    caret_ = anchor_ = s;
}

void TextEditing::replaceMarked(const std::string& s) {
    // Removing first puts the caret where the marking began, which is where putText inserts.
    removeMarked();
    putText(s);
}

std::optional<std::array<int, 2>> TextEditing::copiedRange() const {
    if (!marked())
        return std::nullopt;
    return std::array<int, 2>{markStart(), markEnd()};
}

bool TextEditing::copyMarked() {
    std::optional<std::array<int, 2>> range = copiedRange();
    if (!range)
        return false;
    auto [s, e] = *range;
    return copyText(text_.substr(std::size_t(s - 1), std::size_t(e - s)));
}

bool TextEditing::deleteMarked() {
    if (!marked())
        return false;
    removeMarked();
    followCaret();
    return true;
}

bool TextEditing::cutMarked() {
    // Nothing is deleted unless the copy succeeded, so a failed copy loses no text.
    if (!copyMarked())
        return false;
    deleteMarked();
    return true;
}

bool TextEditing::pasteMarked() {
    std::optional<std::string> clip = pasteText();
    if (!clip)
        return false;
    replaceMarked(pastedText(*clip));
    followCaret();
    return true;
}

bool TextEditing::clipboardKey(int key, bool editable) {
    switch (key) {
        case key::ctrlLetter('C'):
        case key::kCtrl + key::kInsert:
            copyMarked();
            return true;
        case key::ctrlLetter('X'):
        case key::kShift + key::kDelete:
            // The key counts as used even when the entry is read-only.
            if (editable)
                cutMarked();
            return true;
        case key::ctrlLetter('V'):
        case key::kShift + key::kInsert:
            if (editable)
                pasteMarked();
            return true;
        default:
            return false;
    }
}

}  // namespace host
