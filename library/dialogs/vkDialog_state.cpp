// Change state, validation, application mode and closing, clipboard commands, focus frame and drag
// move of a dialog.

#include "library/base/messages.h"
#include "library/dialogs/app_functions.h"
#include "library/dialogs/confirm_question.h"
#include "library/dialogs/edit_protocol.h"
#include "library/dialogs/vkDialog.h"
#include "library/dialogs/window_access.h"
#include "platform/events/event_codes.h"

namespace {

int libraryConfirm(const std::string& text, const std::string& title, int style, int icon) {
    return askConfirmBox({}, text, title, style, icon);
}

ConfirmFunction& confirmFunction() {
    static ConfirmFunction confirm = libraryConfirm;
    return confirm;
}

}  // namespace

ConfirmFunction SetDialogConfirm(ConfirmFunction confirm) {
    std::swap(confirm, confirmFunction());
    if (!confirmFunction())
        confirmFunction() = libraryConfirm;
    return confirm;
}

bool vkDialog::ValidateAll(host::ObjectRef* oFailed, const host::Value& aControls) {
    return validateControls(oFailed, aControls);
}

host::Value vkDialog::GetChangedCtrl() {
    return changedControls();
}

int vkDialog::AppMode(const host::Value& nMode) {
    int previous = nAppMode;
    if (nMode.isNumber() && nMode.number() >= 1 && nMode.number() <= 3 &&
        nMode.number() == int(nMode.number())) {
        nAppMode = int(nMode.number());
        lEnableScroll = false;
        if (nAppMode == app_mode::kDialogApp)
            border(4);
        taskList(true);
    }
    return previous;
}

void vkDialog::DialogApp(const host::ObjectRef& oApp) {
    if (!oApp)
        return;
    oDlgApp = oApp;
    nAppMode = app_mode::kDialogApp;
}

host::Value vkDialog::AppQueryClose() {
    if (nAppMode == app_mode::kDialog)
        return host::Value(self());
    int answer = 0;
    if (confirmFunction())
        answer = confirmFunction()(GETRESMSG(1).text(), GETRESMSG(2).text(), 4, 32);
    if (answer != 6)
        return false;
    lWantToClose = true;
    Destroy();
    return true;
}

host::Value vkDialog::AppClose() {
    if (nAppMode == app_mode::kDialog)
        return host::Value(self());
    lWantToClose = true;
    Destroy();
    return true;
}

void vkDialog::CopyMarked() {
    postEvent(host::event::kKeyboard, 3, {}, oLastFocusCtrl);
}

namespace {

// Cut and paste change a control's text as the keys would, and a posted key reaches a control that
// takes no typed key as well: a field disabled or hidden (a record shown read-only, the key field of
// a record already stored) keeps its text.
bool takesTypedKeys(const host::ObjectRef& oCtrl) {
    return windowEnabled(oCtrl) && windowVisible(oCtrl);
}

}  // namespace

void vkDialog::CutMarked() {
    if (takesTypedKeys(oLastFocusCtrl))
        postEvent(host::event::kKeyboard, 24, {}, oLastFocusCtrl);
}

void vkDialog::PasteMarked() {
    if (takesTypedKeys(oLastFocusCtrl))
        postEvent(host::event::kKeyboard, 22, {}, oLastFocusCtrl);
}
