#include "program/shell/host_start.h"

#include "library/application/app_services.h"
#include "library/bars/dialog_bars.h"
#include "platform/db/database.h"
#include "platform/gui/message_box_window.h"
#include "platform/qt/display.h"
#include "platform/threads/host_lock.h"
#include "program/shell/end_on_signal.h"
#include "program/shell/error_handler.h"
#include "program/shell/startup.h"

namespace vorovoz {

int runHost(const std::function<void()>& afterDisplay) {
    // Held for the rest of the process, never given back: after MAIN the exit handlers tear down
    // the windows that queued events still hold, and a thread the program leaves running (the
    // status bar's clock) must not run a step beside them, as it never does beside other code.
    host::HostLock::lock();
    // First, so that the desktop has the screen's size when the main window takes 0.9 of it.
    host::qt::startDisplay();
    host::installMessageBoxWindow();
    if (afterDisplay)
        afterDisplay();
    InstallDialogBars();
    InstallAppServices();
    installStandardErrorHandler();
    endOnSignals();
    DBESYS();
    APPSYS();
    MAIN();
    host::db::closeAll();
    host::qt::stopDisplay();
    return 0;
}

}  // namespace vorovoz
