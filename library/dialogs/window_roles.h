#pragma once
// The windows of the library's other areas that the dialog core treats apart from the controls it
// registers, known by their type: the library's classes derive from these, a subclass keeps the role
// of its class (a tab rider is a push button), and the dialog core's tests stand in for them with
// small classes that take the role. A role carries no operation: what the dialog core asks such a
// window goes by the window's own messages. Test with isInstance<role::...>.

namespace role {

// Registered, but never an edit control, and not looked into; the default button when it says so.
class PushButton {
public:
    virtual ~PushButton() = default;
};

// The tab control, its pages, a page's drawing area and the riders: the dialog takes the tab control
// as one stop and leaves the pages to their own keyboard managers.
class TabControl {
public:
    virtual ~TabControl() = default;
};
class TabPage {
public:
    virtual ~TabPage() = default;
};
class TabDrawArea {
public:
    virtual ~TabDrawArea() = default;
};
class TabRider {
public:
    virtual ~TabRider() = default;
};

// A data browse's search line: registered as one control, not looked into.
class SearchLine {
public:
    virtual ~SearchLine() = default;
};

// A tool or status bar of a dialog: neither it nor a control on it belongs to the registry.
class DialogBar {
public:
    virtual ~DialogBar() = default;
};

}  // namespace role
