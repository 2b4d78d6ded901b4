#pragma once
// The control registry of a form (the dialog, the data view, a tab page): every control its walk
// collected, in walk order, the edit pairs (FormState's) and the default button, and the registry
// operations every form answers alike. The form keeps its own walk and says how a control is taken
// off its window. GUI thread only.

#include <memory>
#include <vector>

#include "library/dialogs/form_state.h"
#include "platform/gui/window.h"

class ControlRegistry : public FormState {
protected:
    // Windows the registry never lists: client and drawing areas, host scroll bars.
    static bool isOutsideRegistry(const host::ObjectRef& oCtrl);
    // A push button becomes the default button when it says it is one; any other control gets its
    // edit pair.
    void enterControl(const host::ObjectRef& oCtrl);

    // Nothing: collects every control anew. A control: lists it once and takes it into the edit
    // pairs, or as the default button when it is a button that says it is one. Answers whether one
    // control was taken.
    bool registerControl(const host::ObjectRef& oCtrl);
    // Every control, collected first when there is none.
    host::Value allControls();
    // The edit controls that are not append-only, and the append-only ones; the edit pairs are
    // collected first when there is none.
    host::Value editControls();
    host::Value appendControls();
    // Nothing: every created control is hidden and taken off its window, and the registry emptied.
    // A created control: the same for that one.
    void removeControl(const host::ObjectRef& oCtrl);
    // The first edit control that can take the focus (an append-only one only in append mode),
    // else the first enabled control that holds data or is a push button; nothing without one.
    host::ObjectRef firstEditControl() const;
    // A push button becomes the default button; anything else changes nothing. Answers the one
    // before.
    host::ObjectRef setDefaultButton(const host::ObjectRef& oButton);

    // The form's walk over its windows: fills aControls and the edit pairs.
    virtual void collectControls() = 0;
    // The shortcuts a walk enters are cleared before the registry is collected anew.
    virtual void resetShortcuts() = 0;
    // Takes a hidden control off the window that holds it.
    virtual void takeOff(const std::shared_ptr<host::Window>& oCtrl) = 0;

    std::vector<host::ObjectRef> aControls;
    // The walk's scratch list.
    std::vector<host::ObjectRef> aTmpControls;
    host::ObjectRef oDefaultButton;
    bool lScatterEditCtrl = false;

private:
    void ensureEditPairs();
};
