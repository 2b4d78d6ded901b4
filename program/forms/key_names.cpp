/*
 * Turns a key code into its German key name, trying Esc, the Ctrl letters, the function keys and
 * then a table, and throws when none matches.
 */
#include "program/forms/key_names.h"

#include <stdexcept>

#include "platform/events/key_codes.h"

namespace vorovoz {

namespace {

namespace key = host::key;

struct Named {
    int code;
    const char* name;
};

constexpr Named kVirtualKeys[] = {
    {key::kHome, "Pos1"},    {key::kPgUp, "BildOben"}, {key::kPgDn, "BildUnten"}, {key::kEnd, "Ende"},
    {key::kInsert, "Einfg"}, {key::kDelete, "Entf"},   {key::kUp, "Oben"},        {key::kRight, "Rechts"},
};

}  // namespace

std::string keyName(int code) {
    if (code == key::kEsc)
        return "Esc";
    // Relies on consecutive letter codes: the code for 'C' lies 2 above the one for 'A' and gives
    // "Strg+C".
    if (code >= key::ctrlLetter('A') && code <= key::ctrlLetter('Z'))
        return std::string("Strg+") + char('A' + code - key::ctrlLetter('A'));
    std::string prefix;
    // Alt is taken off so that the tests below see the plain key: kAlt with f(4) gives "Alt+F4".
    // Esc and the Ctrl letters are tested before this, so they have no Alt form and end in the
    // exception.
    if (code & key::kAlt) {
        prefix = "Alt+";
        code -= key::kAlt;
    }
    if (code >= key::f(1) && code <= key::f(12))
        return prefix + "F" + std::to_string(code - key::f(1) + 1);
    for (const Named& n : kVirtualKeys)
        if (n.code == code)
            return prefix + n.name;
    throw std::invalid_argument("no caption name for key " + std::to_string(code));
}

}  // namespace vorovoz
