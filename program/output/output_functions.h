#pragma once
// The program's output commands. Each is also registered as an action under its name for the menus,
// tool bars and record windows: "DRUCKE" (cArt, window), "CBEDITOR" (list dialog, cZiel),
// "HARDCOPYCB" (window).
//
// GUI thread.

#include <string>

#include "platform/core/value.h"

namespace vorovoz {

// Prints: "Liste" the list a list option dialog chose, anything else ("Satz") the record sheet of
// a record window. Shows the print dialog when [OPTIONS] DRUCKERSETUP is exactly "ON", else prints
// at once on the default printer.
void DRUCKE(const std::string& cArt, const host::ObjectRef& oDlg);

// The list a list option dialog chose as text: "C" to the clipboard, anything else through a file
// of its own to the editor of [EXE] EDITOR.
void CBEDITOR(const host::ObjectRef& oList, const std::string& cZiel);

// The record a record window shows, as labelled text on the clipboard.
void HARDCOPYCB(const host::ObjectRef& oDlg);

}  // namespace vorovoz
