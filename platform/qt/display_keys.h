#pragma once
// Qt's keys as the runtime numbers them: a character is its code page 850 code; any other key is
// 0x10000 plus its Windows virtual-key number, plus 0x20000 for Shift, 0x40000 for Alt and
// 0x80000 for Ctrl; Ctrl with a letter gives 1 to 26, Shift+Tab 0x20009, Ctrl+Tab 0x90009.

class QKeyEvent;

namespace host::qt {

// The key code of a key press, or 0 for keys the runtime does not see (modifiers alone,
// characters outside code page 850).
int runtimeKeyCode(const QKeyEvent& event);

}  // namespace host::qt
