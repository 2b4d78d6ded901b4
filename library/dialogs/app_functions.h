#pragma once
// The application object, the main event loop and the walks from a window to its dialog.
// GUI thread; GETAPP() without argument may also be read by the event-dispatch thread (under the
// host lock, like everything else).

#include "platform/core/value.h"

class AppWindow;

// The application object. A host dialog window or console window given replaces it; anything else
// is ignored. With none stored, the host's current application window is stored and kept.
host::ObjectRef GETAPP(const host::Value& oWindow = {});
// Forgets the application object, so that the next GETAPP() stores the host's current application
// window again (the program ended; tests).
void __RESETAPP();
host::ObjectRef APP(const host::Value& oWindow = {});
host::ObjectRef APPWINDOW();
// The bars of the application object, when it is a vkDialog of an application mode above 0.
host::ObjectRef APPMENU();
host::ObjectRef APPTOOLBAR();
host::ObjectRef APPSTATUSBAR();
// The application object when it is the main window of a multiple-document application (application
// mode 3), which places its child windows; nothing otherwise.
AppWindow* MDIAPPWINDOW();
// SetMessageEx of the application's status bar, when there is one.
void SETSTATUSMESSAGE(const host::Value& cText, const host::Value& nColor = {}, const host::Value& nTime = {},
                      const host::Value& lTone = {});

// The main event loop: fetches and dispatches until the application object answers WantToClose
// true. For an application object without that flag, until a close event addressed to it has been
// dispatched (or it is gone).
void APPEXEC();
// Dispatches every event waiting now, and those its handlers post, without waiting for new ones.
void YIELDEVENTLOOP();

// The nearest host parent that is not an inner drawing area; nothing when there is none.
host::ObjectRef GETPARENT(const host::ObjectRef& oCtrl);
// The window itself or its nearest ancestor that is a host dialog, a vkSdiView or a vkTabPage; the
// walk stops at the application object and at the desktop, and gives nothing when the chain breaks.
host::ObjectRef GETPARENTDIALOG(const host::ObjectRef& oWindow);
// GETPARENTDIALOG of the focus window; nothing while no window has the focus.
host::ObjectRef GETACTIVEDIALOG();
// The host dialogs among the children of the application object's drawing area, in creation order.
host::Value APPCHILDDIALOGS();

// Gives oCtrl the focus (through its own SetFocus when it is Focusable, else as a window); answers
// the window that had the focus before. Anything else (nothing, an object not created, an object
// that is no window such as the null object) changes nothing.
host::ObjectRef VKSETFOCUS(const host::ObjectRef& oCtrl);
