#pragma once
// The demo program's window of lists: a drop-down list whose opened list reaches over an entry
// made after it, and a list box with far more rows than it shows.

#include <string>

namespace demo {

// Rows of the list box and of the drop-down list.
inline constexpr int kListRows = 2000;
inline constexpr int kColourRows = 40;

// Opens the window over the main window; answers its title ("Listen"). The controls are named for
// the probe: farbe (the drop-down list, rows "Farbe 1" ...), menge (the entry under its list),
// zeilen (the list box, rows "Zeile 1" ...) and ok.
std::string openListWindow();

}  // namespace demo
