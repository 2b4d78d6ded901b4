#pragma once
// Ending the application from its menu item, tool bar button and main window.

#include "library/application/vkApp.h"

namespace vorovoz {

// Every record window with unsaved edits asks first whether to save them; a window answered
// Cancel, or whose save failed, keeps the application running. Then the end question.
host::Value endApplication(vkApp& app);

}  // namespace vorovoz
