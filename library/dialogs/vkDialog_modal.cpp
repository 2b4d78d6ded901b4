// The modal run of a dialog and the end of any dialog.

#include "library/dialogs/app_functions.h"
#include "library/dialogs/object_tests.h"
#include "library/dialogs/vkDialog.h"
#include "library/dialogs/window_access.h"
#include "platform/events/event_queue.h"
#include "platform/gui/modal_loop.h"

void vkDialog::setModalState(const host::Value& nState) {
    if (nState.isNil())
        return;
    nModalState = int(nState.number());
    host::Dialog::setModalState(nModalState);
    if (nModalState == 2) {
        taskList(false);
        sysMenu(true);
        minButton(false);
        maxButton(false);
    }
}

void vkDialog::SetModal() {
    nModalState = 2;
    border(1);
}

host::Value vkDialog::ShowModal(const host::Block& bInit) {
    // A dialog that was never created drops every event, so nothing but code could end its loop.
    if (status() != 1)
        return uDlgResult;
    std::shared_ptr<vkDialog> keep = self();
    Show();
    if (bInit)
        bInit(keep);
    {
        host::ModalLoop loop([this](int state) { setModalState(state); }, nModalState);
        lModal = true;
        // The loop also ends when the dialog is destroyed from outside (its lifetime parent or the
        // application closing), which sets no close flag.
        loop.run(*this, [this] { return lWantToClose; });
    }
    host::Value result = uDlgResult;
    // The window that opened the dialog takes input again before the dialog goes, so that the
    // dialog's end hands it the keyboard: the events already waiting are handled before the focus
    // is given back below, a key typed as the dialog closed among them, and with the window still
    // disabled and the focus nowhere that key was lost. The windows remembered at Init may have
    // been closed while the dialog ran.
    host::ObjectRef active = oActDlg.lock();
    lActDisabled = false;
    if (isLive(active)) {
        if (auto* dialog = dynamic_cast<host::Dialog*>(active.get())) {
            dialog->enable();
            int state = dialog->getModalState();
            if (state != 1) {
                if (auto* vk = dynamic_cast<vkDialog*>(dialog))
                    vk->setModalState(state);
                else
                    dialog->setModalState(state);
            }
        }
    }
    Destroy();
    YIELDEVENTLOOP();
    if (isLive(active))
        setFocusWindow(active);
    if (host::ObjectRef old = oOldFocus.lock(); isLive(old))
        setFocusWindow(old);
    YIELDEVENTLOOP();
    return result;
}

void vkDialog::EndDialog(const host::Value& xResult) {
    std::shared_ptr<vkDialog> keep = self();
    if (bQueryClose && !lWantToClose) {
        host::Value answer = bQueryClose(keep);
        if (answer.isLogical() && !answer.logical())
            return;
        lWantToClose = true;
    }
    if (lModal && !xResult.isNil())
        uDlgResult = xResult;
    lWantToClose = true;
    if (!lModal)
        Destroy();
}
