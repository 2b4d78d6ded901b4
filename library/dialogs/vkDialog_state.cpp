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

int vkDialog::SetChangeState(const host::Value& nState, const host::Value& lForce,
                             const host::Value& xCargo) {
    int previous = nChangeState;
    if (lSuspendState || !nState.isNumber())
        return previous;
    bool force = lForce.isLogical() && lForce.logical();
    std::optional<int> next;
    int requested = int(nState.number());
    if (requested == 1) {
        if (nChangeState == 0)
            next = 2;
        else if (nChangeState == 3)
            next = 4;
    } else {
        next = requested;
    }
    if (lDlgReadOnly)
        next = 5;
    if (next && (*next != nChangeState || force)) {
        nChangeState = *next;
        if (bChangeState)
            bChangeState(self(), nChangeState, xCargo);
    }
    return previous;
}

host::Value vkDialog::ChangeState(const host::Value& bBlock) {
    host::Value previous = bChangeState ? host::Value(bChangeState) : host::Value();
    if (bBlock.isBlock())
        bChangeState = bBlock.block();
    return previous;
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
        if (nAppMode == 1)
            border(4);
        taskList(true);
    }
    return previous;
}

void vkDialog::DialogApp(const host::ObjectRef& oApp) {
    if (!oApp)
        return;
    oDlgApp = oApp;
    nAppMode = 1;
}

host::Value vkDialog::AppQueryClose() {
    if (nAppMode == 0)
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
    if (nAppMode == 0)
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
