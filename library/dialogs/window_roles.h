#pragma once
// The windows of the library's other areas that the dialog core treats apart from the controls it
// registers, known by their type: the library's classes derive from these, a subclass keeps the role
// of its class (a tab rider is a push button), and the dialog core's tests stand in for them with
// small classes that take the role. A role carries no operation: what the dialog core asks such a
// window goes by the window's own messages. Test with isInstance<role::...>.

namespace role {

// A role is an empty class with a virtual destructor, so that dynamic_cast finds it.
template <class Tag>
class Role {
public:
    virtual ~Role() = default;
};

// Registered, but never an edit control, and not looked into; the default button when it says so.
using PushButton = Role<struct PushButtonTag>;

// The tab control, its pages, a page's drawing area and the riders: the dialog takes the tab control
// as one stop and leaves the pages to their own keyboard managers.
using TabControl = Role<struct TabControlTag>;
using TabPage = Role<struct TabPageTag>;
using TabDrawArea = Role<struct TabDrawAreaTag>;
using TabRider = Role<struct TabRiderTag>;

// A data browse's search line: registered as one control, not looked into.
using SearchLine = Role<struct SearchLineTag>;

// A tool or status bar of a dialog: neither it nor a control on it belongs to the registry.
using DialogBar = Role<struct DialogBarTag>;

}  // namespace role
