#pragma once
// The menu bar and tool bar of the main window.

#include <memory>

#include "platform/core/value.h"

class vkApp;

namespace vorovoz {

// Builds the menu bar ("~Datei", "~Fenster" with the list of child windows, "~Hilfe") and the tool
// bar on the application object, whose window exists, and answers the menu bar. The record windows
// and the settings dialog open through the actions registered under their opening functions'
// names ("USERDLG", "LIEFDLG", "LIEFGRPDLG", "VOROVOZDLG", "ANGEBOTDLG", "SYSTEMDLG"). The program
// paths of the three program buttons are read from the settings file now and kept.
host::ObjectRef CREATEMDIMENU(const std::shared_ptr<vkApp>& oApp);

}  // namespace vorovoz
