// The control registry of a dialog and its child dialogs.

#include <algorithm>

#include "library/dialogs/control_group.h"
#include "library/dialogs/object_tests.h"
#include "library/dialogs/vkArea.h"
#include "library/dialogs/vkClientArea.h"
#include "library/dialogs/vkDialog.h"
#include "library/dialogs/window_access.h"
#include "library/dialogs/window_roles.h"

const DialogBars& dialogBars();

namespace {

bool isBar(const host::ObjectRef& o) {
    return isInstance<role::DialogBar>(o);
}

bool isPushButtonKind(const host::ObjectRef& o) {
    return isHostPushButton(o) || isInstance<role::PushButton>(o);
}

bool buttonIsDefault(const host::ObjectRef& o) {
    host::Value answer = ::sendMessage(host::Value(o), "SetDefault");
    return answer.isLogical() && answer.logical();
}

}  // namespace

void vkDialog::ScatterChilds(const host::ObjectRef& oParent, bool lDescend, bool lEdit, bool lShortcut) {
    for (const host::ObjectRef& child : hostChildren(oParent)) {
        if (!isLive(child) || isInstance<vkClientArea>(child) || isInstance<vkArea>(child) ||
            isHostScrollBar(child) || (oSplash && child == oSplash) || isBar(child))
            continue;
        if (auto* link = dynamic_cast<vkParent*>(child.get()); link && isBar(link->GetParent()))
            continue;
        bool closed = isHostBrowse(child) || isInstance<role::TabControl>(child) ||
                      isInstance<role::TabPage>(child) || isInstance<role::SearchLine>(child) ||
                      isInstance<role::PushButton>(child);
        if (!hostChildren(child).empty() && lDescend && !closed) {
            if (isInstance<ControlGroup>(child) && lShortcut)
                AddAccelerator({}, child);
            ScatterChilds(child, lDescend, lEdit, lShortcut);
        }
        if (isInstance<role::TabControl>(child) || isInstance<role::SearchLine>(child)) {
            // The tab control keeps its place in the tab order: the walk enters its shown page there.
            if (lShortcut && isInstance<role::TabControl>(child) &&
                std::find(aTabStop.begin(), aTabStop.end(), child) == aTabStop.end())
                aTabStop.push_back(child);
            aTmpControls.push_back(child);
            continue;
        }
        if (isInstance<role::TabDrawArea>(child) || isInstance<role::TabPage>(child))
            continue;
        if (lShortcut && !isInstance<ControlGroup>(child))
            AddAccelerator({}, child);
        aTmpControls.push_back(child);
        if (!lEdit)
            continue;
        if (isInstance<role::PushButton>(child)) {
            if (buttonIsDefault(child))
                DefaultButton(child);
        } else {
            addEditControl(child);
        }
    }
    if (lEdit)
        markAppendPairs();
}

void vkDialog::fullRegistration() {
    aTmpControls.clear();
    aControls.clear();
    aEditControls.clear();
    if (lAccelerator)
        Reset();
    ScatterChilds(oClientArea, true, true, lAccelerator);
    aControls = aTmpControls;
    aTmpControls.clear();
}

void vkDialog::collectEditControls() {
    aTmpControls.clear();
    ScatterChilds(oClientArea, true, true, lAccelerator);
    aControls = aTmpControls;
    aTmpControls.clear();
    lScatterEditCtrl = true;
}

void vkDialog::RegisterControl(const host::ObjectRef& oCtrl) {
    if (!oCtrl) {
        fullRegistration();
        return;
    }
    if (isInstance<vkClientArea>(oCtrl) || isInstance<vkArea>(oCtrl) || isHostScrollBar(oCtrl))
        return;
    if (std::find(aControls.begin(), aControls.end(), oCtrl) == aControls.end())
        aControls.push_back(oCtrl);
    if (isInstance<role::PushButton>(oCtrl)) {
        if (buttonIsDefault(oCtrl))
            DefaultButton(oCtrl);
    } else {
        addEditControl(oCtrl);
    }
    markAppendPairs();
    if (lAccelerator)
        Configure();
}

void vkDialog::RegisterAppendControl(const host::Value& xCtrls) {
    addAppendControls(xCtrls);
}

host::Value vkDialog::GetAllControls() {
    if (aControls.empty())
        fullRegistration();
    host::Array copy(aControls.begin(), aControls.end());
    return host::Value::array(std::move(copy));
}

host::Value vkDialog::GetAppendControls() {
    if (aEditControls.empty())
        collectEditControls();
    return host::Value(aAppendControls);
}

host::Value vkDialog::GetEditControls() {
    if (aEditControls.empty())
        collectEditControls();
    return editOnlyControls();
}

void vkDialog::DelChild(const host::ObjectRef& oCtrl) {
    if (!oCtrl) {
        if (aControls.empty())
            GetAllControls();
        for (const host::ObjectRef& control : std::vector<host::ObjectRef>(aControls)) {
            if (windowStatus(control) != 1)
                continue;
            hideControl(control);
            if (auto w = std::dynamic_pointer_cast<host::Window>(control); w && w->parent())
                w->parent()->delChild(w);
        }
        aControls.clear();
        aEditControls.clear();
        aAppendControls->clear();
        return;
    }
    if (windowStatus(oCtrl) != 1)
        return;
    hideControl(oCtrl);
    if (auto w = std::dynamic_pointer_cast<host::Window>(oCtrl); w && w->parent())
        w->parent()->delChild(w);
    std::erase(aControls, oCtrl);
    std::erase_if(aEditControls, [&](const EditPair& p) { return p.control == oCtrl; });
    std::erase(*aAppendControls, host::Value(oCtrl));
}

host::ObjectRef vkDialog::DefaultButton(const host::ObjectRef& oButton) {
    host::ObjectRef previous = oDefaultButton;
    if (isPushButtonKind(oButton))
        oDefaultButton = oButton;
    return previous;
}

void vkDialog::RegisterChildDialog(const std::shared_ptr<vkDialog>& oDlg) {
    if (!oDlg || std::find(aChildDlg.begin(), aChildDlg.end(), oDlg) != aChildDlg.end())
        return;
    aChildDlg.push_back(oDlg);
    oDlg->LifetimeParent(self());
    if (oDynWinMenu)
        ::sendMessage(host::Value(oDynWinMenu), "delItem", {host::Value(oDlg)});
}

void vkDialog::UnregisterChildDialog(const std::shared_ptr<vkDialog>& oDlg) {
    std::erase(aChildDlg, oDlg);
}

host::ObjectRef vkDialog::LifetimeParent(const std::shared_ptr<vkDialog>& oDlg) {
    if (oDlg) {
        oLifetimeParent = oDlg;
        oDlg->RegisterChildDialog(self());
    }
    if (auto parentDialog = oLifetimeParent.lock())
        return parentDialog;
    return GetParent();
}
