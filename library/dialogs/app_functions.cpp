#include "library/dialogs/app_functions.h"

#include "library/dialogs/app_window.h"
#include "library/dialogs/edit_protocol.h"
#include "library/dialogs/object_tests.h"
#include "library/dialogs/status_line.h"
#include "library/dialogs/vkDialog.h"
#include "library/dialogs/window_access.h"
#include "library/dialogs/window_roles.h"
#include "platform/events/event_codes.h"
#include "platform/events/event_dispatch.h"
#include "platform/events/event_queue.h"
#include "platform/gui/console_window.h"

namespace {

// Never destroyed: windows must not be released by the exit handlers, after the platform's own
// registries are gone.
host::ObjectRef& applicationObject = *new host::ObjectRef;

vkDialog* appDialog() {
    return dynamic_cast<vkDialog*>(GETAPP().get());
}

}  // namespace

host::ObjectRef GETAPP(const host::Value& oWindow) {
    // A dialog window or a text-mode console window can be the application object.
    if (oWindow.isObject() &&
        (isHostDialog(oWindow.object()) || dynamic_cast<host::ConsoleWindow*>(oWindow.object().get())))
        applicationObject = oWindow.object();
    if (!applicationObject)
        applicationObject = applicationWindow();
    return applicationObject;
}

void __RESETAPP() {
    applicationObject = nullptr;
}

host::ObjectRef APP(const host::Value& oWindow) {
    return GETAPP(oWindow);
}

host::ObjectRef APPWINDOW() {
    return GETAPP();
}

host::ObjectRef APPMENU() {
    vkDialog* app = appDialog();
    return app && app->AppMode() > app_mode::kDialog ? app->Menu() : host::ObjectRef();
}

host::ObjectRef APPTOOLBAR() {
    vkDialog* app = appDialog();
    return app && app->AppMode() > app_mode::kDialog ? app->Toolbar() : host::ObjectRef();
}

AppWindow* MDIAPPWINDOW() {
    vkDialog* app = appDialog();
    return app && app->AppMode() == app_mode::kMdiApp ? dynamic_cast<AppWindow*>(app) : nullptr;
}

host::ObjectRef APPSTATUSBAR() {
    vkDialog* app = appDialog();
    return app && app->AppMode() > app_mode::kDialog ? app->Statusbar() : host::ObjectRef();
}

void SETSTATUSMESSAGE(const host::Value& cText, const host::Value& nColor, const host::Value& nTime,
                      const host::Value& lTone) {
    host::ObjectRef bar = APPSTATUSBAR();
    if (auto* line = dynamic_cast<StatusLine*>(bar.get()))
        line->SetMessageEx(cText, nColor, nTime, lTone);
}

namespace {

void dispatch(const host::Event& event) {
    host::DispatchAppEvent(event);
}

}  // namespace

void APPEXEC() {
    if (appDialog()) {
        for (;;) {
            auto* app = appDialog();
            if (!app || app->WantToClose())
                return;
            dispatch(host::AppEvent());
        }
    }
    // Only a close of the application window itself ends the loop: closing any other dialog must
    // not end the program. Without an application window (the desktop stands in, or it is gone)
    // there is no such close to wait for, and any close event ends the loop.
    for (;;) {
        host::ObjectRef app = GETAPP();
        host::Event event = host::AppEvent();
        dispatch(event);
        bool noWindow = !app || isDesktop(app) || windowStatus(app) == 0;
        if (event.code == host::event::kClose && (event.target == app || noWindow))
            return;
    }
}

void YIELDEVENTLOOP() {
    while (host::NextAppEvent() > 0)
        dispatch(host::AppEvent());
}

host::ObjectRef GETPARENT(const host::ObjectRef& oCtrl) {
    host::ObjectRef parent = hostParent(oCtrl);
    while (parent && isDrawingArea(parent))
        parent = hostParent(parent);
    return parent;
}

host::ObjectRef GETPARENTDIALOG(const host::ObjectRef& oWindow) {
    host::ObjectRef app = GETAPP();
    host::ObjectRef top = desktop();
    for (host::ObjectRef w = oWindow; w; w = hostParent(w))
        if (isHostDialog(w) || isInstance<role::DataView>(w) || isInstance<role::TabPage>(w) || w == app ||
            w == top)
            return w;
    return {};
}

host::ObjectRef GETACTIVEDIALOG() {
    return GETPARENTDIALOG(focusWindow());
}

host::Value APPCHILDDIALOGS() {
    host::Array result;
    for (const host::ObjectRef& child : hostChildren(drawingAreaOf(GETAPP())))
        if (isHostDialog(child))
            result.push_back(child);
    return host::Value::array(std::move(result));
}

host::ObjectRef VKSETFOCUS(const host::ObjectRef& oCtrl) {
    host::ObjectRef previous = focusWindow();
    if (!isLive(oCtrl))
        return previous;
    if (auto* control = dynamic_cast<Focusable*>(oCtrl.get()))
        control->focusControl();
    else if (asWindow(oCtrl))
        setFocusWindow(oCtrl);
    // Anything else (the null object the groups hand out for "no member") keeps the focus where it is.
    return previous;
}
