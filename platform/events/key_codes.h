#pragma once
// The runtime's key codes (mp1 of the keyboard event). A plain character is its code page 850
// code; any other key is kVirtual plus its Windows virtual-key number; Shift adds kShift, Alt
// kAlt, Ctrl kCtrl. Ctrl+A to Ctrl+Z are 1 to 26 (so Ctrl+H, Ctrl+I and Ctrl+M are Backspace,
// Tab and Enter); Shift+Tab is kShift + 9 without kVirtual, Ctrl+Tab is kCtrl + kVirtual + 9.

namespace host::key {

constexpr int kVirtual = 0x10000;
constexpr int kShift = 0x20000;
constexpr int kAlt = 0x40000;
constexpr int kCtrl = 0x80000;

constexpr int kBackspace = 8;
constexpr int kTab = 9;
constexpr int kEnter = 13;
constexpr int kEsc = 27;
constexpr int kSpace = 32;
constexpr int kCtrlBackspace = 127;
constexpr int kShiftTab = kShift + kTab;
constexpr int kCtrlTab = kCtrl + kVirtual + kTab;

// Windows virtual-key numbers of the keys that have no character.
namespace vk {
constexpr int kPgUp = 0x21;
constexpr int kPgDn = 0x22;
constexpr int kEnd = 0x23;
constexpr int kHome = 0x24;
constexpr int kLeft = 0x25;
constexpr int kUp = 0x26;
constexpr int kRight = 0x27;
constexpr int kDown = 0x28;
constexpr int kInsert = 0x2D;
constexpr int kDelete = 0x2E;
constexpr int kMultiply = 0x6A;
constexpr int kAdd = 0x6B;
constexpr int kSubtract = 0x6D;
constexpr int kDecimal = 0x6E;
constexpr int kDivide = 0x6F;
constexpr int kF1 = 0x70;
// The keys of "+", ",", "-" and "." on every keyboard layout.
constexpr int kPlusKey = 187;
constexpr int kCommaKey = 188;
constexpr int kMinusKey = 189;
constexpr int kPeriodKey = 190;
// The key that carries a character of no keyboard code page.
constexpr int kPacket = 0xE7;
}  // namespace vk

constexpr int kPgUp = kVirtual + vk::kPgUp;
constexpr int kPgDn = kVirtual + vk::kPgDn;
constexpr int kEnd = kVirtual + vk::kEnd;
constexpr int kHome = kVirtual + vk::kHome;
constexpr int kLeft = kVirtual + vk::kLeft;
constexpr int kUp = kVirtual + vk::kUp;
constexpr int kRight = kVirtual + vk::kRight;
constexpr int kDown = kVirtual + vk::kDown;
constexpr int kInsert = kVirtual + vk::kInsert;
constexpr int kDelete = kVirtual + vk::kDelete;
// Alt with the minus key, on the main keys or the keypad: it opens a child window's system menu.
// Alt+"-" is not key::alt('-'), which is Alt+Ins.
constexpr int kAltMinus = kAlt + kVirtual + vk::kMinusKey;
constexpr int kAltKeypadMinus = kAlt + kVirtual + vk::kSubtract;
// A character typed that code page 850 lacks ("€", "Ł"): it cannot be taken, and an entry says so.
constexpr int kUnmappedCharacter = kVirtual + vk::kPacket;

// F1 to F12.
constexpr int f(int n) {
    return kVirtual + vk::kF1 + n - 1;
}

// Ctrl with a letter: 1 to 26.
constexpr int ctrlLetter(char c) {
    return (c >= 'a' ? c - 'a' : c - 'A') + 1;
}
// Alt with a character: kAlt + kVirtual + the upper-case character (Alt+A 0x50041, Alt+0 0x50030).
// A letter's, a digit's and the space's code is its key's virtual-key number; for other characters
// the code can be that of another key (alt('-') is Alt+Ins), so keys typed with Alt come from the
// display as their keys (kAltMinus).
constexpr int alt(int upperChar) {
    return kAlt + kVirtual + upperChar;
}
// Ctrl or Alt with a virtual key (Ctrl+F4 0x90073, Alt+F4 0x50073, Ctrl+Left 0x90025).
constexpr int ctrl(int virtualKey) {
    return kCtrl + virtualKey;
}
constexpr int altKey(int virtualKey) {
    return kAlt + virtualKey;
}
constexpr int shift(int virtualKey) {
    return kShift + virtualKey;
}

}  // namespace host::key
