#pragma once
// A group box whose members the dialog core treats as one control: the keyboard manager moves
// between its members, the registry keeps the group for them, and a member that takes the focus is
// remembered as its group. The library's control group implements it. GUI thread only.

#include "platform/core/value.h"

class ControlGroup {
public:
    virtual ~ControlGroup() = default;

    // Takes a control that is created inside the group as a member.
    virtual void addGroupMember(const host::ObjectRef& oCtrl) = 0;
    // The current member, the enabled member after or before it; nothing where there is none.
    virtual host::Value currentGroupMember() = 0;
    virtual host::Value nextGroupMember() = 0;
    virtual host::Value previousGroupMember() = 0;
    // Selects a member (a radio button is switched on), or makes it current and gives it the focus.
    virtual void selectGroupMember(const host::Value& xItem) = 0;
    virtual void focusGroupMember(const host::Value& xItem) = 0;
    // Center(): the group in the middle of the window that holds it; a group that cannot does nothing.
    virtual void centerGroup() {}
};
