/*
 * Keeps one dialog application per process in a shared holder and routes the free functions and
 * named messages to it. INITDLGAPP fills the holder, SETAPPDIALOG passes a dialog to AppDialog,
 * and CLOSEDLGAPP stops the dispatch thread. Init must run before a dialog is handed over, since
 * it starts the thread and sets up the placeholder that the first handover destroys. Each dialog
 * handed over gets a reference back to the application, through which its own end stops the
 * thread.
 */
#include "library/application/vkDlgApp.h"

#include "library/base/windows_api.h"
#include "library/dialogs/app_functions.h"
#include "library/dialogs/vkDialog.h"
#include "library/dialogs/vkEventDispatch.h"
#include "library/dialogs/window_access.h"
#include "platform/gui/dialog.h"
#include "platform/gui/focus.h"

namespace {

std::shared_ptr<vkDlgApp>& dialogApplication() {
    static std::shared_ptr<vkDlgApp> app;
    return app;
}

}  // namespace

vkDlgApp::vkDlgApp() = default;

vkDlgApp::~vkDlgApp() {
    // Only asks the thread to stop; waiting for it is left to Destroy.
    if (oDispatch)
        oDispatch->StopExecute(true);
}

std::shared_ptr<vkDlgApp> vkDlgApp::Init() {
    OPENAPI();
    // Its own thread, not STARTDISPATCH's: it becomes the process's instance and stops the older.
    oDispatch = host::make<vkEventDispatch>()->Init();
    oDispatch->start();
    nAppMode = app_mode::kDialogApp;
    auto placeholder = host::make<host::Dialog>();
    // SetAppWindow() is read here for the placeholder's init, so this must come before the
    // placeholder itself is set as application window.
    placeholder->init(host::SetAppWindow(), {}, {0, 0}, {0, 0},
                      host::Value::array({host::Value::array({4, 15})}), false);
    placeholder->create();
    oDlg = placeholder;
    host::SetAppWindow(placeholder);
    GETAPP(host::Value(oDlg));
    // shared_from_this needs an object already held by a shared pointer, which is why this work is
    // not done in the constructor.
    return std::static_pointer_cast<vkDlgApp>(shared_from_this());
}

const host::Class& VKDLGAPP() {
    static const host::Class kClass("vkDlgApp", {});
    return kClass;
}

const host::Class& vkDlgApp::classObject() const {
    return VKDLGAPP();
}

host::ObjectRef vkDlgApp::AppDialog(const host::Value& oNew) {
    host::ObjectRef previous = oDlg;
    if (!oNew.isObject())
        return previous;
    host::ObjectRef next = oNew.object();
    // Handing over the dialog already held destroys nothing; it is only registered again.
    if (previous && previous != next) {
        // The dialog handed over before still points at this object: its Destroy would stop the
        // application's thread, and tooltips would die with the handover.
        lHandingOver = true;
        if (auto* dialog = dynamic_cast<vkDialog*>(previous.get()))
            dialog->Destroy();
        else if (auto* window = asWindow(previous))
            window->destroy();
        lHandingOver = false;
    }
    oDlg = next;
    if (auto* dialog = dynamic_cast<vkDialog*>(next.get())) {
        dialog->taskList(true);
        dialog->DialogApp(shared_from_this());
    }
    GETAPP(host::Value(next));
    return previous;
}

void vkDlgApp::Destroy() {
    // Does nothing before Init, or when the outgoing dialog calls back during a handover.
    if (!oDispatch || lHandingOver)
        return;
    // The stop request must come first, or the wait would be for a thread with no reason to end.
    oDispatch->StopExecute(true);
    oDispatch->synchronize();
}

namespace {

const MessageTable<vkDlgApp>& dlgAppMessages() {
    using A = const host::Args&;
    static const MessageTable<vkDlgApp> kTable{
        {"Destroy",
         [](vkDlgApp& app, A) {
             app.Destroy();
             return host::Value();
         }},
        {"AppDialog", [](vkDlgApp& app, A a) { return host::Value(app.AppDialog(host::arg(a, 0))); }},
    };
    return kTable;
}

}  // namespace

bool vkDlgApp::hasMessage(std::string_view name) const {
    return dlgAppMessages().find(name);
}

host::Value vkDlgApp::sendMessage(std::string_view name, const host::Args& args) {
    const auto* method = dlgAppMessages().find(name);
    // An unknown name answers an empty value; hasMessage tells that apart from a method that
    // answers nothing.
    return method ? (*method)(*this, args) : host::Value();
}

void INITDLGAPP(const host::Value&, const host::Value&) {
    auto app = host::make<vkDlgApp>();
    app->Init();
    // The superseded object's thread was already stopped by the new thread's Init; wait for it.
    if (auto older = std::exchange(dialogApplication(), app))
        older->Destroy();
}

void SETAPPDIALOG(const host::Value& oDlg) {
    if (auto app = dialogApplication())
        app->AppDialog(oDlg);
    else
        GETAPP(oDlg);
}

void CLOSEDLGAPP() {
    // The object stays in the holder, so DLGAPP still answers it after its thread has ended.
    if (auto app = dialogApplication())
        app->Destroy();
}

std::shared_ptr<vkDlgApp> DLGAPP() {
    return dialogApplication();
}
