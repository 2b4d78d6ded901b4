#pragma once
// The windows of the library's other areas that the dialog core treats apart from the controls it
// registers, known by their type and asked through their role's operations: the library's classes
// derive from these, a subclass keeps the role of its class (a tab rider is a push button), and the
// dialog core's tests stand in for them with small classes that take the role. Test with
// isInstance<role::...>; the messages of the same names stay answered by the classes for names that
// arrive as data.

#include <string>

#include "platform/core/value.h"

namespace role {

// A role the dialog core only recognises: an empty class with a virtual destructor, so that
// dynamic_cast finds it.
template <class Tag>
class Role {
public:
    virtual ~Role() = default;
};

// Registered, but never an edit control, and not looked into; the default button when it says so.
class PushButton {
public:
    virtual ~PushButton() = default;
    // SetDefault() without argument: whether the button is its dialog's default button.
    virtual bool isDefaultButton() = 0;
    // GetCaption(): the caption with its shortcut mark; SetCaption(cCaption).
    virtual std::string buttonCaption() const = 0;
    virtual void setButtonCaption(const std::string& cCaption) = 0;
};

// The tab control, its pages, a page's drawing area and the riders: the dialog takes the tab control
// as one stop and leaves the pages to their own keyboard managers.
class TabControl {
public:
    virtual ~TabControl() = default;
    // GetActivePage(): the page shown, or nothing.
    virtual host::ObjectRef activePage() const = 0;
};
// A page holds its controls on its drawing area, which a group centred on the page sizes and moves.
class TabPage {
public:
    virtual ~TabPage() = default;
    // drawingArea: the page's drawing area.
    virtual host::ObjectRef pageArea() = 0;
};
using TabDrawArea = Role<struct TabDrawAreaTag>;
// A page's rider: its page is the one shown while it is active.
class TabRider {
public:
    virtual ~TabRider() = default;
    // SetActive() without argument: whether the rider's page is the one shown.
    virtual bool isActiveRider() const = 0;
};

// A data browse's search line: registered as one control, not looked into.
using SearchLine = Role<struct SearchLineTag>;

// A tool or status bar of a dialog: neither it nor a control on it belongs to the registry. The
// dialog creates it with itself, shows it and leaves it room.
class DialogBar {
public:
    virtual ~DialogBar() = default;
    // Create(): the bar's window in the dialog it was made for.
    virtual void createBar() = 0;
    // Height(): the room the bar takes from the dialog's drawing area.
    virtual double barHeight() const = 0;
    // CalcDlgSize(aPos, aSize): a bar above the drawing area moves the position (in place) down by
    // its height and grows the size by it, and answers the height; a bar that needs no room added
    // answers 0 and leaves both.
    virtual double growDialog(const host::Value& /*aPos*/, const host::Value& /*aSize*/) { return 0; }
};

// A menu of a dialog (the menu bar, a context menu), made by the bars of the library: the dialog
// creates it with itself and gives a context menu its title.
class DialogMenu {
public:
    virtual ~DialogMenu() = default;
    // Create(): the host menus.
    virtual void createMenu() = 0;
    // Title(cTitle): the title a context menu shows; other menus ignore it.
    virtual void menuTitle(const host::Value& /*cTitle*/) {}
};

// The process's window list (the window menu of the application): a dialog enters itself when it
// builds the list, leaves it when it goes or becomes another dialog's child, and marks its entry
// when it becomes the active window.
class WindowList {
public:
    virtual ~WindowList() = default;
    // AddItem(window) and DelItem(window).
    virtual void addWindow(const host::ObjectRef& window) = 0;
    virtual void removeWindow(const host::ObjectRef& window) = 0;
    // The window's entry checked and every other window's unchecked, unless it is checked already;
    // a window that is not listed changes nothing.
    virtual void markWindow(const host::ObjectRef& window) = 0;
};

// A record-bound view of a single-document application: a form like a dialog, with its own keyboard
// manager, and where the walk from a window to its dialog stops.
using DataView = Role<struct DataViewTag>;

// The combo box: the focus frame goes round its entry line only.
using ComboBox = Role<struct ComboBoxTag>;

}  // namespace role
