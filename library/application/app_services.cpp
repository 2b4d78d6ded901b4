// Installs the confirmation box, the error box and the tone where the dialogs, record functions and
// edit controls expect them.

#include "library/application/app_services.h"

#include "library/application/message_boxes.h"
#include "library/application/vkConfirmBox.h"
#include "library/controls/edit_reports.h"
#include "library/data/data_messages.h"
#include "library/dialogs/vkDialog.h"

void InstallAppServices() {
    SetDialogConfirm([](const std::string& text, const std::string& title, int style, int icon) {
        return VKCONFIRMBOX({}, text, title, style, icon);
    });
    // The status-bar message keeps its default (an empty callable restores it).
    SetDataMessages({[](const host::Value& owner, const std::string& text, const std::string& title,
                        int style, int icon) { return VKCONFIRMBOX(owner, text, title, style, icon); },
                     {}});
    SetControlTone([](int frequency) { VKTONE(frequency); });
}
