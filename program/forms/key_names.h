#pragma once
// The names of keys as the program's captions show them in brackets: "Alt+Pos1", "Strg+C", "F2".

#include <string>

namespace vorovoz {

// The name of a key code (host::key) the record window names in its captions: Esc, Ctrl with a
// letter, the function keys, and Alt with Pos1, BildOben, BildUnten, Ende, Einfg, Entf, Oben or
// Rechts. Any other key is a fault of the caller: std::invalid_argument.
std::string keyName(int key);

}  // namespace vorovoz
