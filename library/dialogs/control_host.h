#pragma once
// What a window that holds controls answers the controls, groups and pages on it: the dialog (and
// so the record dialog), the data view, the tab page with its drawing area and tab control, and the
// control group, which passes its members' reports on. A control tells its logical parent through
// this interface; a parent that is no host, or a host without the operation, is not told. GUI
// thread only.

#include <optional>

#include "platform/core/value.h"

class ControlHost {
public:
    virtual ~ControlHost() = default;

    // A change state reported by a control, a group or a page (SetChangeState's nState, lForce and
    // xCargo). A host without a change state of its own ignores it.
    virtual void reportChangeState(const host::Value& /*nState*/, const host::Value& /*lForce*/,
                                   const host::Value& /*xCargo*/) {}
    // The change state the host holds; none for a host without one.
    virtual std::optional<int> heldChangeState() { return std::nullopt; }

    // Focus memory: the control (or the group standing for it) that had the focus last.
    virtual void rememberFocus(const host::ObjectRef& /*oCtrl*/) {}
    // A control that took the focus becomes the host's current one (a group's position).
    virtual void takeCurrent(const host::ObjectRef& /*oCtrl*/) {}
    // The focus memory of a tab control on the host, where the host keeps it in the tab control's
    // stead (a page, a data view, a tab control, a group): false, and nothing, where the tab control
    // keeps its own (on a dialog).
    virtual bool rememberTabFocus(const host::ObjectRef& /*oCtrl*/) { return false; }
    virtual std::optional<host::Value> recallTabFocus() { return std::nullopt; }

    // The host's default button; nothing where it has none.
    virtual host::ObjectRef defaultButton() { return {}; }

    // The focus-frame switch the host hands its controls; none where the host has none.
    virtual std::optional<bool> focusFrameSwitch() { return std::nullopt; }
    // The window that takes the right clicks of the host's controls; nothing where it has none.
    virtual host::ObjectRef contextArea() { return {}; }
    // A key with which a control turns the page of the tab control the host lies on (a tab page
    // hands it on to its tab control); a host that is no page ignores it.
    virtual void turnPage(int /*nKey*/) {}
};

// The host that a window's logical parent is, or nothing.
inline ControlHost* controlHost(const host::ObjectRef& oParent) {
    return dynamic_cast<ControlHost*>(oParent.get());
}
