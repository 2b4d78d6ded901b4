#pragma once
// The demo program's record window on the article table.

#include <string>
#include <vector>

#include "platform/db/dbf_table.h"

namespace demo {

// NAME, ORT, NOTIZ, GRUPPE (text) and AKTIV (logical).
std::vector<host::db::FieldDefinition> articleFields();

// Opens a record window over the main window on the current record; answers its title. The
// controls are named for the probe: name, ort, notiz, gruppe, aktiv, speichern, loeschen, schliessen.
std::string openRecordWindow();

}  // namespace demo
