#include <gtest/gtest.h>

#include "platform/events/key_codes.h"
#include "platform/qt/application.h"
#include "platform/qt/display_keys.h"

namespace host::qt {
namespace {

// Qt's key numbers and modifier bits, as Qt 6 fixes them in its interface.
namespace Qt {
enum Key : int {
    Key_Percent = 0x25,
    Key_Plus = 0x2b,
    Key_Comma = 0x2c,
    Key_Minus = 0x2d,
    Key_Period = 0x2e,
    Key_0 = 0x30,
    Key_5 = 0x35,
    Key_A = 0x41,
    Key_C = 0x43,
    Key_E = 0x45,
    Key_H = 0x48,
    Key_S = 0x53,
    Key_V = 0x56,
    Key_BraceLeft = 0x7b,
    Key_Bar = 0x7c,
    Key_cent = 0xa2,
    Key_yen = 0xa5,
    Key_Adiaeresis = 0xc4,
    Key_Ccedilla = 0xc7,
    Key_Eacute = 0xc9,
    Key_Ntilde = 0xd1,
    Key_Odiaeresis = 0xd6,
    Key_Udiaeresis = 0xdc,
    Key_Lstroke = 0x1a3,
    Key_Escape = 0x01000000,
    Key_Tab = 0x01000001,
    Key_Backtab = 0x01000002,
    Key_Backspace = 0x01000003,
    Key_Return = 0x01000004,
    Key_Enter = 0x01000005,
    Key_Insert = 0x01000006,
    Key_Delete = 0x01000007,
    Key_Home = 0x01000010,
    Key_End = 0x01000011,
    Key_Left = 0x01000012,
    Key_Right = 0x01000014,
    Key_Down = 0x01000015,
    Key_PageUp = 0x01000016,
    Key_Shift = 0x01000020,
    Key_Control = 0x01000021,
    Key_F2 = 0x01000031,
    Key_F4 = 0x01000033,
    Key_unknown = 0x01ffffff,
};
enum Modifier : int {
    NoModifier = 0,
    ShiftModifier = 0x02000000,
    ControlModifier = 0x04000000,
    AltModifier = 0x08000000,
    KeypadModifier = 0x20000000,
};
}  // namespace Qt

struct KeyCase {
    int qtKey;
    int mods;
    const char* text;  // UTF-8
    int expected;
};

TEST(DisplayKeys, QtKeysBecomeTheRuntimesCodes) {
    ensureApplication();
    const KeyCase cases[] = {
        {Qt::Key_A, Qt::NoModifier, "a", 'a'},
        {Qt::Key_A, Qt::ShiftModifier, "A", 'A'},
        {Qt::Key_Udiaeresis, Qt::NoModifier, "\xC3\xBC", 0x81},  // ü in code page 850
        // Characters code page 850 lacks arrive as such, so that an entry can refuse them audibly:
        // € (AltGr+E, which some systems report as Ctrl+Alt) and Ł.
        {Qt::Key_unknown, Qt::NoModifier, "\xE2\x82\xAC", key::kUnmappedCharacter},
        {Qt::Key_E, Qt::ControlModifier | Qt::AltModifier, "\xE2\x82\xAC", key::kUnmappedCharacter},
        {Qt::Key_Lstroke, Qt::ShiftModifier, "\xC5\x81", key::kUnmappedCharacter},
        {Qt::Key_Tab, Qt::NoModifier, "\t", key::kTab},
        {Qt::Key_Backtab, Qt::ShiftModifier, "", 131081},
        {Qt::Key_Tab, Qt::ControlModifier, "", 589833},
        {Qt::Key_Return, Qt::NoModifier, "\r", 13},
        {Qt::Key_Enter, Qt::KeypadModifier, "\r", 13},
        {Qt::Key_Escape, Qt::NoModifier, "\x1b", 27},
        {Qt::Key_Backspace, Qt::NoModifier, "\b", 8},
        {Qt::Key_Backspace, Qt::ControlModifier, "", 127},
        {Qt::Key_C, Qt::ControlModifier, "\x03", 3},
        {Qt::Key_V, Qt::ControlModifier, "\x16", 22},
        {Qt::Key_H, Qt::ControlModifier, "\x08", 8},
        {Qt::Key_PageUp, Qt::NoModifier, "", 65569},
        {Qt::Key_Down, Qt::NoModifier, "", 65576},
        {Qt::Key_Delete, Qt::NoModifier, "", 65582},
        {Qt::Key_End, Qt::ShiftModifier, "", 0x30023},
        {Qt::Key_Insert, Qt::ShiftModifier, "", 196653},
        {Qt::Key_F2, Qt::NoModifier, "", 65649},
        {Qt::Key_F4, Qt::AltModifier, "", 327795},
        {Qt::Key_F4, Qt::ControlModifier, "", 589939},
        {Qt::Key_Left, Qt::ControlModifier, "", 589861},
        {Qt::Key_Right, Qt::ControlModifier, "", 589863},
        {Qt::Key_Home, Qt::AltModifier, "", 327716},
        {Qt::Key_S, Qt::AltModifier, "s", 327763},
        {Qt::Key_0, Qt::AltModifier, "0", 327728},
        {Qt::Key_5, Qt::ControlModifier, "5", 589877},
        {Qt::Key_Shift, Qt::ShiftModifier, "", 0},
        {Qt::Key_Control, Qt::ControlModifier, "", 0},
    };
    for (const KeyCase& c : cases) {
        EXPECT_EQ(runtimeKeyCode(c.qtKey, c.mods, c.text), c.expected)
            << "Qt key " << std::hex << c.qtKey << " mods " << c.mods;
    }
}

// Alt with a character whose code would be that of a key without one: Alt+"-" came as Alt+Ins
// (0x5002D, a new record in every record window) and never opened a child window's system menu,
// Alt+"." as Alt+Del, Alt+"%" as Alt+Left, Alt+"¢" as Alt+"-", Alt+"¥" as Alt+"." and Alt+"É" as
// Alt+NumLock. The keys of "+", ",", "-" and "." and the keypad's
// come as keys; another such character is not seen. The keys they stood for keep their codes.
TEST(DisplayKeys, AltWithACharacterNeverComesAsAnotherKey) {
    // Where code page 850 has the two characters.
    constexpr int kCent = 189;
    constexpr int kYen = 190;
    ensureApplication();
    const KeyCase cases[] = {
        {Qt::Key_Minus, Qt::AltModifier, "-", key::kAltMinus},
        {Qt::Key_Minus, Qt::AltModifier | Qt::KeypadModifier, "-", key::kAltKeypadMinus},
        {Qt::Key_Period, Qt::AltModifier, ".", 0x500BE},
        {Qt::Key_Comma, Qt::AltModifier, ",", 0x500BC},
        {Qt::Key_Plus, Qt::AltModifier, "+", 0x500BB},
        {Qt::Key_Plus, Qt::AltModifier | Qt::KeypadModifier, "+", 0x5006B},
        {Qt::Key_Percent, Qt::AltModifier | Qt::ShiftModifier, "%", 0},
        {Qt::Key_BraceLeft, Qt::AltModifier | Qt::ShiftModifier, "{", 0},
        // Code page 850 has "¢" and "¥" at the numbers of the minus and period keys.
        {Qt::Key_cent, Qt::AltModifier, "\xC2\xA2", 0},
        {Qt::Key_yen, Qt::AltModifier | Qt::ShiftModifier, "\xC2\xA5", 0},
        // Letters whose upper case code page 850 has at the numbers of NumLock ("É"), F17 ("Ç"),
        // the right Alt key ("Ñ"), and a character at F13's ("|").
        {Qt::Key_Eacute, Qt::AltModifier | Qt::ShiftModifier, "\xC3\x89", 0},
        {Qt::Key_Eacute, Qt::AltModifier, "\xC3\xA9", 0},
        {Qt::Key_Ccedilla, Qt::AltModifier, "\xC3\xA7", 0},
        {Qt::Key_Ntilde, Qt::AltModifier, "\xC3\xB1", 0},
        {Qt::Key_Bar, Qt::AltModifier | Qt::ShiftModifier, "|", 0},
        // The umlauts lie at numbers of no key: Alt with them comes as it is.
        {Qt::Key_Adiaeresis, Qt::AltModifier, "\xC3\xA4", key::alt(0x8E)},
        {Qt::Key_Odiaeresis, Qt::AltModifier, "\xC3\xB6", key::alt(0x99)},
        {Qt::Key_Udiaeresis, Qt::AltModifier, "\xC3\xBC", key::alt(0x9A)},
        // The keys whose codes they took, as the record windows know them.
        {Qt::Key_Insert, Qt::AltModifier, "", 327725},
        {Qt::Key_Delete, Qt::AltModifier, "", 327726},
        {Qt::Key_Left, Qt::AltModifier, "", 327717},
        {Qt::Key_F2, Qt::AltModifier, "", 0x50071},
        // Without Alt the characters are typed as they are.
        {Qt::Key_Minus, Qt::NoModifier, "-", '-'},
        {Qt::Key_Minus, Qt::KeypadModifier, "-", '-'},
        {Qt::Key_Period, Qt::NoModifier, ".", '.'},
        {Qt::Key_Percent, Qt::ShiftModifier, "%", '%'},
        {Qt::Key_cent, Qt::NoModifier, "\xC2\xA2", kCent},
        {Qt::Key_C, Qt::ControlModifier | Qt::AltModifier, "\xC2\xA2", kCent},  // AltGr+C, reported so
        {Qt::Key_yen, Qt::ShiftModifier, "\xC2\xA5", kYen},
        {Qt::Key_Eacute, Qt::ShiftModifier, "\xC3\x89", 0x90},
    };
    for (const KeyCase& c : cases) {
        EXPECT_EQ(runtimeKeyCode(c.qtKey, c.mods, c.text), c.expected)
            << "Qt key " << std::hex << c.qtKey << " mods " << c.mods;
    }
    EXPECT_NE(key::kAltMinus, 327725);
}

// Alt with a character is no key exactly where the character's upper case has the number of a key
// without one: at both ends of every range of such numbers, and not just outside them. Alt+"À" has
// the last number of the Shift, Ctrl, Alt and browser keys (0xB7).
TEST(DisplayKeys, AltWithACharacterIsNoKeyToTheEndsOfTheKeysRanges) {
    ensureApplication();
    const struct {
        const char* text;  // UTF-8
        int upper;         // its upper case in code page 850
        bool anotherKey;
    } cases[] = {
        {"!", 0x21, true},              // the first page key
        {"/", 0x2F, true},              // the last number before the digits
        {"[", 0x5B, true},              // the Windows keys
        {"_", 0x5F, true},              // the sleep key
        {"`", 0x60, true},              // the keypad's 0
        {"\xC3\x85", 0x8F, false},      // "Å": between F24 and NumLock
        {"\xC3\xA9", 0x90, true},       // "é": NumLock
        {"\xC3\xA6", 0x92, false},      // "æ": after ScrollLock
        {"\xC3\x80", 0xB7, true},       // "À": the last browser and media key
        {"\xC3\xA0", 0xB7, true},       // "à", the same in small letters
        {"\xC2\xA9", 0xB8, false},      // "©": after it
        {"\xE2\x95\x91", 0xBA, false},  // "║": before the key of "+"
        {"\xE2\x95\x97", 0xBB, true},   // "╗": the key of "+"
        {"\xE2\x94\x90", 0xBF, false},  // "┐": after the key of "."
    };
    for (const auto& c : cases)
        EXPECT_EQ(runtimeKeyCode(Qt::Key_unknown, Qt::AltModifier, c.text),
                  c.anotherKey ? 0 : key::alt(c.upper))
            << std::hex << c.upper;
}

}  // namespace
}  // namespace host::qt
