// Change state, validation, application mode and closing, clipboard commands, focus frame and drag
// move of a dialog.

#include "library/application/app_functions.h"
#include "library/base/messages.h"
#include "library/dialogs/edit_protocol.h"
#include "library/dialogs/vkDialog.h"
#include "library/dialogs/window_access.h"
#include "platform/events/event_codes.h"

namespace {

ConfirmFunction& confirmFunction() {
    static ConfirmFunction confirm;
    return confirm;
}

bool changedFlag(const host::ObjectRef& control) {
    if (auto* tracked = dynamic_cast<ChangeTracked*>(control.get()))
        return tracked->Changed();
    return dataChanged(control);
}

bool canEdit(const host::ObjectRef& control) {
    return windowEnabled(control) && windowVisible(control);
}

bool forceWrite(const host::ObjectRef& control) {
    auto* edit = dynamic_cast<vkEdit*>(control.get());
    return edit && edit->ForceWrite();
}

}  // namespace

ConfirmFunction SetDialogConfirm(ConfirmFunction confirm) {
    std::swap(confirm, confirmFunction());
    return confirm;
}

bool vkDialog::ValidateAll(host::ObjectRef* oFailed, const host::Value& aControls) {
    std::vector<host::ObjectRef> list;
    if (aControls.isArray()) {
        for (const host::Value& pair : *aControls.array())
            if (pair.isArray() && !pair.array()->empty())
                list.push_back((*pair.array())[0].object());
    } else {
        for (const EditPair& pair : aEditControls)
            list.push_back(pair.control);
    }
    for (const host::ObjectRef& control : list) {
        if (!control || !canEdit(control))
            continue;
        auto* required = dynamic_cast<Requirable*>(control.get());
        if (!changedFlag(control) && !(required && required->SetRequired()))
            continue;
        auto* validatable = dynamic_cast<Validatable*>(control.get());
        if (validatable && !validatable->Validate(true)) {
            if (oFailed)
                *oFailed = control;
            return false;
        }
    }
    return true;
}

host::Value vkDialog::GetChangedCtrl() {
    host::Array result;
    for (const EditPair& pair : aEditControls) {
        bool take = canEdit(pair.control) ? changedFlag(pair.control) || forceWrite(pair.control)
                                          : forceWrite(pair.control);
        if (take)
            result.push_back(host::Value::array({pair.control, pair.appendOnly}));
    }
    return host::Value::array(std::move(result));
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

void vkDialog::CutMarked() {
    postEvent(host::event::kKeyboard, 24, {}, oLastFocusCtrl);
}

void vkDialog::PasteMarked() {
    postEvent(host::event::kKeyboard, 22, {}, oLastFocusCtrl);
}
