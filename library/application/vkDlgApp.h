#pragma once
// A dialog application: its main window is one dialog. The object loads the Windows API libraries,
// runs an event-dispatch thread of its own, and keeps an invisible placeholder as the application
// window until the real dialog is handed over (SETAPPDIALOG).

#include <memory>

#include "library/dialogs/app_window.h"
#include "library/dialogs/form_state.h"
#include "library/dialogs/message_table.h"
#include "platform/core/object.h"

class vkEventDispatch;

// Owns its dispatch thread and the dialog it holds as application window. GUI thread only.
class vkDlgApp : public host::Object, public MessageReceiver, public DialogApplication {
public:
    vkDlgApp();
    ~vkDlgApp() override;
    // Starts the thread and makes the placeholder the application window; call once after make.
    std::shared_ptr<vkDlgApp> Init();

    const host::Class& classObject() const override;
    bool hasMessage(std::string_view name) const override;
    host::Value sendMessage(std::string_view name, const host::Args& args) override;

    // Hands the application over to oDlg (an object); answers the dialog that held it before.
    // Without an object only answers the current one.
    host::ObjectRef AppDialog(const host::Value& oDlg = {});
    // Stops the dispatch thread and waits for it; the dialog stays as it is.
    void Destroy() override;

    std::shared_ptr<vkEventDispatch> Dispatch() const { return oDispatch; }
    host::Value Cargo;

protected:
    std::shared_ptr<vkEventDispatch> oDispatch;
    int nAppMode = app_mode::kDialogApp;
    host::ObjectRef oDlg;
    bool lHandingOver = false;
};

// Makes the process's dialog application; an earlier one is ended (its thread stopped).
void INITDLGAPP(const host::Value& a1 = {}, const host::Value& a2 = {});
// Hands the application over to the dialog; without a dialog application makes it the
// application object.
void SETAPPDIALOG(const host::Value& oDlg);
// Ends the dialog application's thread, when there is one.
void CLOSEDLGAPP();
// The process's dialog application, or nothing.
std::shared_ptr<vkDlgApp> DLGAPP();
const host::Class& VKDLGAPP();
