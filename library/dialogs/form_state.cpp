/*
 * Tracks the change state of a form and the edit controls behind it. State requests pass through
 * SetChangeState, which decides the transition and calls the form's block. The edit pairs, each a
 * control with its append-only mark, feed validation, the list of controls to write and the
 * enabling of controls. The append list is kept apart from the pairs, so a control can be named in
 * it before its pair exists.
 */
#include "library/dialogs/form_state.h"

#include <algorithm>
#include <optional>

#include "library/dialogs/control_group.h"
#include "library/dialogs/edit_protocol.h"
#include "library/dialogs/vkEdit.h"
#include "library/dialogs/window_access.h"

namespace {

bool changedFlag(const host::ObjectRef& control) {
    // The control's own Changed() takes precedence over the host data-binding flag.
    if (auto* tracked = dynamic_cast<ChangeTracked*>(control.get()))
        return tracked->Changed();
    return dataChanged(control);
}

bool canEdit(const host::ObjectRef& control) {
    return windowEnabled(control) && windowVisible(control);
}

bool forceWrite(const host::ObjectRef& control) {
    auto* edit = dynamic_cast<vkEdit*>(control.get());
    return edit && edit->ForceWrite();
}

}  // namespace

int FormState::SetChangeState(const host::Value& nState, const host::Value& lForce,
                              const host::Value& xCargo) {
    int previous = nChangeState;
    // While the state is suspended, or without a number, the call only answers the current state.
    if (lSuspendState || !nState.isNumber())
        return previous;
    bool force = lForce.isLogical() && lForce.logical();
    std::optional<int> next;
    int requested = int(nState.number());
    // "Changed" is a request, not a state to store: unchanged becomes edited and a new record
    // becomes an edited new record. In any other state next stays empty, so nothing happens, not
    // even with lForce.
    if (requested == change_state::kChanged) {
        if (nChangeState == change_state::kUnchanged)
            next = change_state::kEdited;
        else if (nChangeState == change_state::kNewRecord)
            next = change_state::kNewRecordEdited;
    } else {
        next = requested;
    }
    // Read-only mode overrides whatever was requested, even a change request that led to no
    // transition.
    if (lDlgReadOnly)
        next = change_state::kReadOnly;
    // Repeating the current state does not call the block unless lForce is true.
    if (next && (*next != nChangeState || force)) {
        // Stored before the block runs, so a block that asks for the state sees the new one.
        nChangeState = *next;
        if (bChangeState)
            bChangeState(formObject(), nChangeState, xCargo);
    }
    return previous;
}

host::Value FormState::ChangeState(const host::Value& bBlock) {
    host::Value previous = bChangeState ? host::Value(bChangeState) : host::Value();
    // Only a block replaces the stored one; any other value just queries it.
    if (bBlock.isBlock())
        bChangeState = bBlock.block();
    return previous;
}

namespace {

void enableControl(const host::Value& control, bool lOn) {
    if (auto* switchable = control.isObject() ? dynamic_cast<Switchable*>(control.object().get()) : nullptr)
        switchable->enableControl(lOn);
}

}  // namespace

void FormState::enableAll(bool lOn) {
    // Loops over a copy, so a control that changes the edit pairs while it is switched cannot
    // invalidate the loop.
    for (const EditPair& pair : std::vector<EditPair>(aEditControls))
        enableControl(host::Value(pair.control), lOn);
}

void FormState::enableAppendControls(bool lOn) {
    host::Array controls = *aAppendControls;
    for (const host::Value& control : controls)
        enableControl(control, lOn);
}

bool FormState::switchReadOnly(const host::Value& lReadOnly, bool lBuilt) {
    if (!lReadOnly.isLogical())
        return false;
    bool before = lDlgReadOnly;
    // Must be set before SetChangeState, which turns every request into read-only while this flag
    // is on; leaving read-only mode would otherwise not reach the unchanged state.
    lDlgReadOnly = lReadOnly.logical();
    // Before the form is built only the flag is kept; no state changes and no block is called.
    if (!lBuilt)
        return false;
    if (lDlgReadOnly) {
        SetChangeState(change_state::kReadOnly);
    } else {
        SetChangeState(change_state::kUnchanged);
        // Read-only mode disabled every control; without this the form would stay uneditable.
        if (before)
            enableAll(true);
    }
    return true;
}

bool FormState::validateControls(host::ObjectRef* oFailed, const host::Value& aControls) {
    std::vector<host::ObjectRef> list;
    // Takes pairs as changedControls answers them, with the control as first element. Without an
    // array every edit pair is checked.
    if (aControls.isArray()) {
        for (const host::Value& pair : *aControls.array())
            if (pair.isArray() && !pair.array()->empty())
                list.push_back((*pair.array())[0].object());
    } else {
        for (const EditPair& pair : aEditControls)
            list.push_back(pair.control);
    }
    for (const host::ObjectRef& control : list) {
        // A control the user cannot reach is not validated, so it cannot hold up the form.
        if (!control || !canEdit(control))
            continue;
        auto* required = dynamic_cast<Requirable*>(control.get());
        // An unchanged value is skipped unless the control requires one: an untouched required
        // field is still checked. SetRequired() without an argument only queries.
        if (!changedFlag(control) && !(required && required->SetRequired()))
            continue;
        auto* validatable = dynamic_cast<Validatable*>(control.get());
        // The first failure ends the check, so the user gets one report and later controls are not
        // asked. A control without Validate passes.
        if (validatable && !validatable->Validate(true)) {
            if (oFailed)
                *oFailed = control;
            return false;
        }
    }
    return true;
}

host::Value FormState::changedControls() {
    host::Array result;
    for (const EditPair& pair : aEditControls) {
        // A disabled or hidden control is taken only when it forces writing; its changed flag is
        // not even asked.
        bool take = canEdit(pair.control) ? changedFlag(pair.control) || forceWrite(pair.control)
                                          : forceWrite(pair.control);
        if (take)
            result.push_back(host::Value::array({pair.control, pair.appendOnly}));
    }
    return host::Value::array(std::move(result));
}

// Answers an index into aEditControls, valid only until that list changes, or -1 when the control
// has no pair.
int FormState::editPair(const host::ObjectRef& oCtrl) const {
    for (std::size_t i = 0; i < aEditControls.size(); ++i)
        if (aEditControls[i].control == oCtrl)
            return int(i);
    return -1;
}

// Completes addAppendControls for controls that were named append-only before their pair was made;
// names still without a pair are passed over.
void FormState::markAppendPairs() {
    for (const host::Value& control : *aAppendControls) {
        int pair = editPair(control.isObject() ? control.object() : host::ObjectRef());
        if (pair >= 0)
            aEditControls[pair].appendOnly = true;
    }
}

void FormState::addEditControl(const host::ObjectRef& oCtrl) {
    bool holdsData = isDataBinding(oCtrl) || isInstance<ControlGroup>(oCtrl) || isHostSettingGroup(oCtrl);
    // A member of a control group gets no pair of its own, as the group stands for it. A control
    // that already has a pair is not added again.
    if (holdsData && !isInstance<ControlGroup>(hostParent(oCtrl)) && editPair(oCtrl) < 0)
        aEditControls.push_back({oCtrl, false});
}

void FormState::addAppendControls(const host::Value& xCtrls) {
    host::Array list;
    if (xCtrls.isObject())
        list.push_back(xCtrls);
    else if (xCtrls.isArray())
        list = *xCtrls.array();
    for (const host::Value& control : list) {
        if (!control.isObject())
            continue;
        // The list keeps each control once, but the pair below is marked even when the control was
        // listed before.
        if (std::find(aAppendControls->begin(), aAppendControls->end(), control) == aAppendControls->end())
            aAppendControls->push_back(control);
        int pair = editPair(control.object());
        if (pair >= 0)
            aEditControls[pair].appendOnly = true;
    }
}

host::Value FormState::editOnlyControls() const {
    host::Array result;
    for (const EditPair& pair : aEditControls)
        if (!pair.appendOnly)
            result.push_back(pair.control);
    return host::Value::array(std::move(result));
}
