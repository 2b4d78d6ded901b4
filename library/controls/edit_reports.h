#pragma once
// How an edit control talks to its logical parent (a dialog, a control group, a tab page or a view)
// and to the status bar and speaker of the application. A parent that lacks an operation is simply
// not told. GUI thread only.

#include <functional>
#include <optional>
#include <string_view>

#include "platform/core/value.h"

// Calls the parent's operation of that name; nothing when the parent has no such operation (the
// dialog's and the control group's own operations are called directly, others by name).
std::optional<host::Value> tellParent(const host::ObjectRef& oParent, std::string_view name,
                                      const host::Args& args = {});

// Tells the parent that the control's data changed (its change state becomes "changed"), naming
// the control.
void tellChanged(const host::ObjectRef& oParent, const host::ObjectRef& oCtrl);

// Tells the parent that the control took the focus: it becomes the parent's last focused and its
// current control.
void tellFocused(const host::ObjectRef& oParent, const host::ObjectRef& oCtrl);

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
