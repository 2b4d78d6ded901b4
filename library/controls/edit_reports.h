#pragma once
// How an edit control talks to its logical parent (a dialog, a control group, a tab page or a view)
// and to the status bar and speaker of the application. A parent that lacks an operation is simply
// not told. GUI thread only.

#include <functional>
#include <optional>
#include <string_view>

#include "platform/core/value.h"

// Tells the parent a change state (SetChangeState's arguments), when it is a host of controls.
void tellChangeState(const host::ObjectRef& oParent, const host::Value& nState,
                     const host::Value& lForce = {}, const host::Value& xCargo = {});

// Tells the parent that the control's data changed (its change state becomes "changed"), naming
// the control.
void tellChanged(const host::ObjectRef& oParent, const host::ObjectRef& oCtrl);

// Tells the parent that the control had the focus last.
void tellLastFocus(const host::ObjectRef& oParent, const host::ObjectRef& oCtrl);

// Tells the parent that the control took the focus: it becomes the parent's last focused and its
// current control.
void tellFocused(const host::ObjectRef& oParent, const host::ObjectRef& oCtrl);

// The focus-frame switch the parent hands its controls; none where it has none.
std::optional<bool> parentFocusFrame(const host::ObjectRef& oParent);

// Whether the parent is a control group (vkGroup), which takes its members' selections.
bool isControlGroup(const host::ObjectRef& oParent);

// Clears the message on the application's status bar, if there is one.
void clearStatusMessage();

// The window a control hands its right clicks to: the parent's client area, else its drawing area,
// else the parent itself.
host::ObjectRef contextTarget(const host::ObjectRef& oParent);

// Hands the control to a vkGroup parent: the parent argument when it is a group, else the logical
// parent the control already remembers.
void joinGroup(const host::Value& oParentArg, const host::ObjectRef& oLogicalParent,
               const host::ObjectRef& oCtrl);

// The tone a control sounds when it cannot show a validation message (frequency in Hz): VKTONE,
// unless a test installs its own; an empty function puts VKTONE back. Answers the function
// installed before.
using ControlTone = std::function<void(int frequency)>;
ControlTone SetControlTone(ControlTone tone);
void controlTone(int frequency);

// Shows a validation message of an edit control: on the status bar of the application object when
// there is one (SetMessageEx in text colour 10 for two seconds, with the tone), else only the
// tone 880.
void showControlMessage(const std::string& cMessage, const host::ObjectRef& oBar);
