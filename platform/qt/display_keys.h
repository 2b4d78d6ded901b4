#pragma once
// Qt's keys as the runtime numbers them: a character is its code page 850 code; any other key is
// 0x10000 plus its Windows virtual-key number, plus 0x20000 for Shift, 0x40000 for Alt and
// 0x80000 for Ctrl; Ctrl with a letter gives 1 to 26, Shift+Tab 0x20009, Ctrl+Tab 0x90009.

#include <string_view>

class QKeyEvent;

namespace host::qt {

// The key code of a key press, or 0 for keys the runtime does not see (modifiers alone, Alt with a
// character outside code page 850 or one whose code would be another key's). A character typed
// that code page 850 lacks is key::kUnmappedCharacter. Alt with "+", ",", "-" or "." and with the
// keypad's operators comes as Alt with the key's virtual-key number (key::kAltMinus).
int runtimeKeyCode(const QKeyEvent& event);
// The same for a key press made up of Qt's key number, Qt's modifier bits and the typed text
// in UTF-8, for callers that do not see Qt's types.
int runtimeKeyCode(int qtKey, int qtModifiers, std::string_view utf8Text);

}  // namespace host::qt
