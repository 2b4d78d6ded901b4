#pragma once
// The library's real bars for every vkDialog: its menu, context menu, tool bar, status bar and the
// window-list menu. Every dialog gets them from the start; a test replaces them with SetDialogBars.

#include "library/dialogs/vkDialog.h"

// The factories of the library's own bars.
DialogBars LibraryDialogBars();
// Installs them again (after a replacement); answers the ones installed before.
DialogBars InstallDialogBars();
