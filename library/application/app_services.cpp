// Puts the library's own confirmation box and tone back where the dialogs, record functions and edit
// controls expect them.

#include "library/application/app_services.h"

#include "library/controls/edit_reports.h"
#include "library/data/data_messages.h"
#include "library/dialogs/vkDialog.h"

void InstallAppServices() {
    // An empty callable restores each one's default, the library's own.
    SetDialogConfirm({});
    SetDataMessages({});
    SetControlTone({});
}
