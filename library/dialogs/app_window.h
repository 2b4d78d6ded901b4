#pragma once
// The application objects of the library's top folder as the dialogs, controls and bars below it
// know them: they derive from these, and the folders below ask through them.

#include "platform/core/value.h"

// The main window of a multiple- or single-document application (vkApp, vkSdiApp): its bars lie
// on its own window, and it places the child windows it holds.
class AppWindow {
public:
    virtual ~AppWindow() = default;
    // The position of the next child window in the cascade.
    virtual host::Value GetNewChildPos(const host::Value& oChild) = 0;
};

// The dialog application (vkDlgApp): a dialog that holds it stops it when the dialog goes.
class DialogApplication {
public:
    virtual ~DialogApplication() = default;
    // Stops the application's dispatch thread and waits for it.
    virtual void Destroy() = 0;
};
