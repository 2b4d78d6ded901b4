// The page's control registry: which windows on its drawing area take part in keyboard navigation,
// which hold data, which are edited only in a new record; its validation, its list of changed
// controls, and the change state it passes on to the window that holds its tab control.

#include <algorithm>

#include "library/dialogs/control_group.h"
#include "library/dialogs/edit_protocol.h"
#include "library/dialogs/message_table.h"
#include "library/dialogs/window_access.h"
#include "library/dialogs/window_roles.h"
#include "library/tabs/vkTabControl.h"
#include "library/tabs/vkTabDrawArea.h"
#include "library/tabs/vkTabPage.h"

namespace {

bool flag(const host::Value& v) {
    return v.isLogical() && v.logical();
}

// Windows whose insides belong to themselves: listed, never walked into.
bool isLeaf(const host::ObjectRef& o) {
    return isInstance<role::PushButton>(o) || isInstance<role::TabControl>(o) ||
           isInstance<role::SearchLine>(o);
}

// Hidden by the program, not only for the time its page is not shown: the controls of a page in
// the background are hidden too, and still take part in writing all pages.
bool hiddenOnItsOwn(const host::ObjectRef& o) {
    auto* query = dynamic_cast<HideQuery*>(o.get());
    return query && query->IsHidden();
}

bool changedByUser(const host::ObjectRef& o) {
    if (auto* tracked = dynamic_cast<ChangeTracked*>(o.get()))
        return tracked->Changed();
    return dataChanged(o);
}

bool forcedWrite(const host::ObjectRef& o) {
    auto* edit = dynamic_cast<vkEdit*>(o.get());
    return edit && edit->ForceWrite();
}

}  // namespace

void vkTabPage::ScatterChilds(const host::ObjectRef& oParent, const host::Value& lDescendArg,
                              const host::Value& lEditArg) {
    bool lDescend = flag(lDescendArg), lEdit = flag(lEditArg);
    for (const host::ObjectRef& child : hostChildren(oParent)) {
        if (isOutsideRegistry(child))
            continue;
        bool group = isInstance<ControlGroup>(child);
        if (!hostChildren(child).empty() && !isLeaf(child) && lDescend && !isHostBrowse(child)) {
            // A group stands before its members.
            if (group) {
                AddAccelerator({}, child);
                aTmpControls.push_back(child);
            }
            ScatterChilds(child, lDescendArg, lEditArg);
        }
        if (!group) {
            AddAccelerator({}, child);
            aTmpControls.push_back(child);
        }
        if (lEdit)
            enterControl(child);
    }
    if (lEdit)
        markAppendPairs();
}

void vkTabPage::RegisterControl(const host::Value& oCtrlArg) {
    if (registerControl(oCtrlArg.isObject() ? oCtrlArg.object() : nullptr) && lAccelerator)
        Configure();
}

void vkTabPage::resetShortcuts() {
    if (lAccelerator)
        Reset();
}

void vkTabPage::takeOff(const std::shared_ptr<host::Window>& oCtrl) {
    if (host::Window* parent = asWindow(hostParent(oCtrl)))
        parent->delChild(oCtrl);
}

bool vkTabPage::ValidateAll(host::ObjectRef* oFailed, const host::Value& aControlsArg) {
    std::vector<host::ObjectRef> list;
    if (aControlsArg.isArray()) {
        for (const host::Value& control : *aControlsArg.array())
            if (control.isObject())
                list.push_back(control.object());
    } else {
        for (const EditPair& pair : aEditControls)
            list.push_back(pair.control);
    }
    if (list.empty())
        return true;
    int previous = nDbSelect > 0 ? Select() : 0;
    bool passed = true;
    for (const host::ObjectRef& control : list) {
        if (!windowEnabled(control) || hiddenOnItsOwn(control))
            continue;
        auto* required = dynamic_cast<Requirable*>(control.get());
        if (!changedByUser(control) && !(required && required->SetRequired()))
            continue;
        auto* validatable = dynamic_cast<Validatable*>(control.get());
        if (validatable && !validatable->Validate(true)) {
            if (oFailed)
                *oFailed = control;
            passed = false;
            break;
        }
    }
    Select(host::Value(previous));
    return passed;
}

host::Value vkTabPage::GetChangedCtrl() {
    host::Array result;
    if (aEditControls.empty())
        return host::Value::array(std::move(result));
    int previous = nDbSelect > 0 ? Select() : 0;
    for (const EditPair& pair : aEditControls) {
        const host::ObjectRef& control = pair.control;
        bool takesPart = (windowEnabled(control) || forcedWrite(control)) && !hiddenOnItsOwn(control);
        if (takesPart && changedByUser(control))
            result.push_back(host::Value::array({control, pair.appendOnly}));
    }
    Select(host::Value(previous));
    return host::Value::array(std::move(result));
}

void vkTabPage::SetChangeState(const host::Value& nState, const host::Value& lForce,
                               const host::Value& xCargo) {
    if (!lNotify)
        return;
    if (ControlHost* holder = controlHost(GetParent()))
        holder->reportChangeState(nState, lForce, xCargo);
}

int vkTabPage::GetChangeState() {
    ControlHost* holder = controlHost(GetParent());
    return holder ? holder->heldChangeState().value_or(change_state::kUnchanged) : change_state::kUnchanged;
}
