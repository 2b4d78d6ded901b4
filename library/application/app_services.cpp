// Puts the library's own confirmation box, bars and tone where the dialogs, record functions and
// edit controls below this folder expect them.

#include "library/application/app_services.h"

#include "library/application/vkConfirmBox.h"
#include "library/bars/dialog_bars.h"
#include "library/controls/edit_reports.h"
#include "library/data/data_messages.h"
#include "library/dialogs/confirm_question.h"
#include "library/dialogs/vkDialog.h"

namespace {

int libraryConfirmBox(const host::Value& oOwner, const std::string& cText, const std::string& cTitle,
                      int nStyle, int nIcon) {
    return VKCONFIRMBOX(oOwner, cText, cTitle, nStyle, nIcon);
}

// The confirmation box and the bars are in place from the start: installed when the library is
// loaded. The shared library holds every object, and the library's archives are linked whole
// wherever they are used, so this is never dropped.
[[maybe_unused]] const bool installedAtLoad =
    (InstallConfirmBox(libraryConfirmBox), InstallDialogBars(), true);

}  // namespace

void InstallAppServices() {
    InstallConfirmBox(libraryConfirmBox);
    // An empty callable restores each one's default, the library's own.
    SetDialogConfirm({});
    SetDataMessages({});
    SetControlTone({});
}
