// The control registry of a dialog and its child dialogs.

#include <algorithm>

#include "library/dialogs/control_group.h"
#include "library/dialogs/object_tests.h"
#include "library/dialogs/vkArea.h"
#include "library/dialogs/vkClientArea.h"
#include "library/dialogs/vkDialog.h"
#include "library/dialogs/window_access.h"
#include "library/dialogs/window_roles.h"

// Gathers a dialog's controls by walking its window tree, and links dialogs to their child
// dialogs. collectFrom has ScatterChilds append to aTmpControls, then takes that list over as
// aControls; the same walk enters edit controls and tab stops when asked. A nested control comes
// before its container in the list, because the walk descends first.
void vkDialog::ScatterChilds(const host::ObjectRef& oParent, bool lDescend, bool lEdit, bool lShortcut) {
    for (const host::ObjectRef& child : hostChildren(oParent)) {
        if (!isLive(child) || isInstance<vkClientArea>(child) || isInstance<vkArea>(child) ||
            isHostScrollBar(child) || (oSplash && child == oSplash) || isInstance<role::DialogBar>(child))
            continue;
        if (auto* link = dynamic_cast<vkParent*>(child.get());
            link && isInstance<role::DialogBar>(link->GetParent()))
            continue;
        // The insides of these windows stay out of the dialog's list, even when lDescend is set.
        bool closed = isHostBrowse(child) || isInstance<role::TabControl>(child) ||
                      isInstance<role::TabPage>(child) || isInstance<role::SearchLine>(child) ||
                      isInstance<role::PushButton>(child);
        if (!hostChildren(child).empty() && lDescend && !closed) {
            // A group is entered ahead of its children here, and is left out below so that it
            // isn't entered twice.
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
        if (lEdit)
            enterControl(child);
    }
    if (lEdit)
        markAppendPairs();
}

void vkDialog::collectFrom(const host::ObjectRef& oParent) {
    aTmpControls.clear();
    // ScatterChilds only appends, so the list has to be empty before the walk starts.
    ScatterChilds(oParent, true, true, lAccelerator);
    aControls = aTmpControls;
    aTmpControls.clear();
}

void vkDialog::resetShortcuts() {
    if (lAccelerator)
        Reset();
}

void vkDialog::takeOff(const std::shared_ptr<host::Window>& oCtrl) {
    if (oCtrl->parent())
        oCtrl->parent()->delChild(oCtrl);
}

void vkDialog::RegisterControl(const host::ObjectRef& oCtrl) {
    if (registerControl(oCtrl) && lAccelerator)
        Configure();
}

void vkDialog::RegisterChildDialog(const std::shared_ptr<vkDialog>& oDlg) {
    if (!oDlg || std::find(aChildDlg.begin(), aChildDlg.end(), oDlg) != aChildDlg.end())
        return;
    // Must come before the LifetimeParent call: that one calls back into this method, which then
    // finds the dialog in the list and returns. Added later, the two would call each other without
    // end.
    aChildDlg.push_back(oDlg);
    oDlg->LifetimeParent(self());
    if (auto* list = dynamic_cast<role::WindowList*>(oDynWinMenu.get()))
        list->removeWindow(oDlg);
}

void vkDialog::UnregisterChildDialog(const std::shared_ptr<vkDialog>& oDlg) {
    std::erase(aChildDlg, oDlg);
}

// Without a dialog this only asks: it returns the lifetime parent while that one lives, otherwise
// GetParent(). The parent holds its children strongly and the child holds its parent weakly, so
// the pair forms no ownership cycle.
host::ObjectRef vkDialog::LifetimeParent(const std::shared_ptr<vkDialog>& oDlg) {
    if (oDlg) {
        oLifetimeParent = oDlg;
        oDlg->RegisterChildDialog(self());
    }
    if (auto parentDialog = oLifetimeParent.lock())
        return parentDialog;
    return GetParent();
}
