#pragma once
// The demo program's dialog with a tab control.

#include <string>

namespace demo {

// Opens a child window "Reiter" over the main window: a tab control with the pages "Adresse"
// (entries strasse, ort), "Konditionen" (rabatt, skonto) and "Notizen" (notiz), its riders named
// rider1 to rider3, and an OK button (ok) below it. Answers the title.
std::string openTabWindow();

}  // namespace demo
