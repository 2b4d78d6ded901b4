#pragma once
// Gives every vkDialog the library's real bars: its menu, context menu, tool bar, status bar and the
// window-list menu. The application calls it once at start-up, before it makes its first dialog.

#include "library/dialogs/vkDialog.h"

// Installs the factories; answers the ones installed before.
DialogBars InstallDialogBars();
