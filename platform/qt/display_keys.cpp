#include "platform/qt/display_keys.h"

#include <QKeyEvent>

#include "platform/core/cp850.h"
#include "platform/events/key_codes.h"

namespace host::qt {
namespace {

// Windows virtual-key numbers of the keys without a character.
int virtualKey(int qtKey) {
    switch (qtKey) {
        case Qt::Key_PageUp:
            return key::vk::kPgUp;
        case Qt::Key_PageDown:
            return key::vk::kPgDn;
        case Qt::Key_End:
            return key::vk::kEnd;
        case Qt::Key_Home:
            return key::vk::kHome;
        case Qt::Key_Left:
            return key::vk::kLeft;
        case Qt::Key_Up:
            return key::vk::kUp;
        case Qt::Key_Right:
            return key::vk::kRight;
        case Qt::Key_Down:
            return key::vk::kDown;
        case Qt::Key_Insert:
            return key::vk::kInsert;
        case Qt::Key_Delete:
            return key::vk::kDelete;
        default:
            if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12)
                return key::vk::kF1 + (qtKey - Qt::Key_F1);
            return 0;
    }
}

// Windows virtual-key numbers of the keys of "+", ",", "-" and ".", the same on every layout, and
// of the keypad's operators: with Alt these keys come as keys, since the runtime's code of Alt with
// the character would be that of another key (Alt+"-" that of Alt+Ins, Alt+"." that of Alt+Del).
int operatorKey(int qtKey, bool keypad) {
    switch (qtKey) {
        case Qt::Key_Plus:
            return keypad ? key::vk::kAdd : key::vk::kPlusKey;
        case Qt::Key_Comma:
            return keypad ? key::vk::kDecimal : key::vk::kCommaKey;
        case Qt::Key_Minus:
            return keypad ? key::vk::kSubtract : key::vk::kMinusKey;
        case Qt::Key_Period:
            return keypad ? key::vk::kDecimal : key::vk::kPeriodKey;
        case Qt::Key_Asterisk:
            return keypad ? key::vk::kMultiply : 0;
        case Qt::Key_Slash:
            return keypad ? key::vk::kDivide : 0;
        default:
            return 0;
    }
}

// Whether the runtime's code of Alt with this upper-case character is that of a key without a
// character (Alt+"%" would be Alt+Left, Alt+"{" Alt+F12, Alt+"É" Alt+NumLock): the page keys, the
// arrows, Insert and Delete and the numbers between them; the Windows and menu keys; the keypad's
// keys and the function keys F1 to F24 (Alt+"Ç" would be Alt+F17); NumLock and ScrollLock; the
// left and right Shift, Ctrl and Alt keys and the browser and media keys (Alt+"Ñ" would be the
// right Alt key); and the keys of "+", ",", "-" and ".", whose numbers are the code page 850 codes
// of "╗", "╝", "¢" and "¥" (Alt+"¢" would be Alt+"-"). The numbers no key has keep their
// characters: Alt+"Ä", Alt+"Ö" and Alt+"Ü".
bool namesAnotherKey(int upperChar) {
    constexpr int kWindowsKeys = 0x5B, kSleep = 0x5F, kKeypad0 = 0x60, kF24 = 0x87;
    constexpr int kNumLock = 0x90, kScrollLock = 0x91, kLeftShift = 0xA0, kLaunchApp2 = 0xB7;
    return (upperChar >= key::vk::kPgUp && upperChar <= 0x2F) ||
           (upperChar >= kWindowsKeys && upperChar <= kSleep) || (upperChar >= kKeypad0 && upperChar <= kF24) ||
           upperChar == kNumLock || upperChar == kScrollLock ||
           (upperChar >= kLeftShift && upperChar <= kLaunchApp2) ||
           (upperChar >= key::vk::kPlusKey && upperChar <= key::vk::kPeriodKey);
}

bool isModifierKey(int qtKey) {
    switch (qtKey) {
        case Qt::Key_Shift:
        case Qt::Key_Control:
        case Qt::Key_Alt:
        case Qt::Key_AltGr:
        case Qt::Key_Meta:
        case Qt::Key_Super_L:
        case Qt::Key_Super_R:
        case Qt::Key_CapsLock:
        case Qt::Key_NumLock:
        case Qt::Key_ScrollLock:
            return true;
        default:
            return false;
    }
}

// The code page 850 byte of a one-character text; -1 for other texts and characters the code
// page lacks (never turned into "?").
int singleCharacter(const QString& text) {
    auto codepoints = text.toUcs4();
    return codepoints.size() == 1 ? cp850::fromUnicode(codepoints[0]) : -1;
}

// A typed character: its byte, or the key of a character the code page lacks, which an entry
// refuses audibly; dropped here, the user would not learn that it was not taken.
int typedCharacter(const QString& text) {
    int c = singleCharacter(text);
    return c < 0 ? key::kUnmappedCharacter : c;
}

}  // namespace

int runtimeKeyCode(const QKeyEvent& event) {
    int qtKey = event.key();
    if (isModifierKey(qtKey))
        return 0;
    Qt::KeyboardModifiers mods = event.modifiers();
    bool shift = mods & Qt::ShiftModifier;
    bool ctrl = mods & Qt::ControlModifier;
    bool alt = mods & Qt::AltModifier;
    // AltGr arrives as Ctrl+Alt on some systems: a typed character wins then.
    QString text = event.text();
    bool printable =
        text.size() == 1 ? text.at(0).unicode() >= 32 && text.at(0).unicode() != 127 : text.size() > 1;

    switch (qtKey) {
        case Qt::Key_Tab:
            return ctrl ? key::kCtrlTab : shift ? key::kShiftTab : key::kTab;
        case Qt::Key_Backtab:
            return key::kShiftTab;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return key::kEnter;
        case Qt::Key_Escape:
            return key::kEsc;
        case Qt::Key_Backspace:
            return ctrl ? key::kCtrlBackspace : key::kBackspace;
        default:
            break;
    }
    if (int vk = virtualKey(qtKey)) {
        int code = key::kVirtual + vk;
        if (shift)
            code += key::kShift;
        if (alt)
            code += key::kAlt;
        if (ctrl)
            code += key::kCtrl;
        return code;
    }
    bool letter = qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z;
    bool digit = qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9;
    if (ctrl && !alt) {
        if (letter)
            return qtKey - Qt::Key_A + 1;
        if (digit)
            return key::kCtrl + key::kVirtual + qtKey;
        return 0;
    }
    if (alt && !ctrl) {
        if (letter || digit)
            return key::alt(qtKey);
        if (int vk = operatorKey(qtKey, mods & Qt::KeypadModifier))
            return key::kAlt + key::kVirtual + vk;
        // Alt with another character: the upper-cased code page 850 character, unless that code
        // would do another key's work; the runtime does not see such a key, as it does not see one
        // outside the code page.
        int c = printable ? singleCharacter(text) : -1;
        int upper = c < 0 ? -1 : cp850::toUpper(static_cast<unsigned char>(c));
        return upper < 0 || namesAnotherKey(upper) ? 0 : key::alt(upper);
    }
    return printable ? typedCharacter(text) : 0;
}

int runtimeKeyCode(int qtKey, int qtModifiers, std::string_view utf8Text) {
    QKeyEvent event(QEvent::KeyPress, qtKey, Qt::KeyboardModifiers(qtModifiers),
                    QString::fromUtf8(utf8Text.data(), qsizetype(utf8Text.size())));
    return runtimeKeyCode(event);
}

}  // namespace host::qt
