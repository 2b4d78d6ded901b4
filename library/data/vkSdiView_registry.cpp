// The data view's control registry, focus memory and clipboard commands.

#include <algorithm>

#include "library/controls/vkGroup.h"
#include "library/controls/vkPushButton.h"
#include "library/data/vkSdiView.h"
#include "library/dialogs/object_tests.h"
#include "library/dialogs/vkDialog.h"
#include "library/dialogs/window_access.h"
#include "library/dialogs/window_roles.h"
#include "platform/events/event_codes.h"

namespace {

// Nil and values of other types count as false, so an omitted switch is off.
bool flag(const host::Value& v) {
    return v.isLogical() && v.logical();
}

// Parts whose insides belong to themselves: registered, never descended into.
bool isLeaf(const host::ObjectRef& o) {
    return isInstance<vkPushButton>(o) || isInstance<role::SearchLine>(o) || isHostBrowse(o);
}

bool canTakeFocus(const host::ObjectRef& o) {
    return windowEnabled(o) && windowVisible(o);
}

}  // namespace

// Appends to aTmpControls depth first, without emptying it: a container follows its contents, so a
// group with two buttons gives button, button, group.
void vkSdiView::ScatterChilds(const host::ObjectRef& oParent, const host::Value& lDescendArg,
                              const host::Value& lEditArg, const host::Value& lShortcutArg) {
    bool lDescend = flag(lDescendArg), lEdit = flag(lEditArg), lShortcut = flag(lShortcutArg);
    for (const host::ObjectRef& child : hostChildren(oParent)) {
        // Skipping a child here leaves out its descendants as well.
        if (isOutsideRegistry(child))
            continue;
        if (!hostChildren(child).empty() && !isLeaf(child) && lDescend) {
            // The group's shortcut is added ahead of its members'; the later call leaves groups
            // out, so none is added twice.
            if (isInstance<vkGroup>(child) && lShortcut)
                AddAccelerator({}, child);
            ScatterChilds(child, lDescendArg, lEditArg, lShortcutArg);
        }
        if (isInstance<role::TabControl>(child) || isInstance<role::SearchLine>(child)) {
            aTmpControls.push_back(child);
            continue;
        }
        // Pages and their drawing areas are not listed themselves; with lDescend on, their
        // controls were already collected above.
        if (isInstance<role::TabPage>(child) || isInstance<role::TabDrawArea>(child))
            continue;
        aTmpControls.push_back(child);
        if (lShortcut && !isInstance<vkGroup>(child))
            AddAccelerator({}, child);
        if (lEdit)
            enterControl(child);
    }
    // Runs at the end of each level of the recursion; the outermost call ends last and so covers
    // all the controls entered.
    if (lEdit)
        markAppendPairs();
}

void vkSdiView::SetFirstFocusCtrl(const host::ObjectRef& oCtrl) {
    if (asWindow(oCtrl))
        oFirstFocusCtrl = oCtrl;
}

host::ObjectRef vkSdiView::GetFirstFocusCtrl() {
    // A stored control that is disabled or hidden is passed over but not forgotten: it is answered
    // again once it can take the focus.
    if (isLive(oFirstFocusCtrl) && canTakeFocus(oFirstFocusCtrl))
        return oFirstFocusCtrl;
    return GetFirstEditCtrl();
}

void vkSdiView::SetLastFocusCtrl(const host::ObjectRef& oCtrl) {
    if (!isLive(oCtrl))
        return;
    host::ObjectRef parent = hostParent(oCtrl);
    // For a member of a group the group itself is remembered.
    host::ObjectRef control = isInstance<vkGroup>(parent) ? parent : oCtrl;
    host::ObjectRef me = shared_from_this();
    oLastFocusCtrl = control == me ? host::ObjectRef() : control;
    host::ObjectRef logical = GetParent();
    // The parent's host is told as well. The test against the view stops an endless recursion,
    // because rememberFocus leads back here.
    if (ControlHost* host = controlHost(logical); host && logical != me)
        host->rememberFocus(control);
}

host::ObjectRef vkSdiView::GetLastFocusCtrl() {
    host::ObjectRef me = shared_from_this();
    if (!oLastFocusCtrl)
        return me;
    if (windowStatus(oLastFocusCtrl) != 1) {
        // Resetting through the setter lets the parent's host drop the stale control too.
        SetLastFocusCtrl(me);
        return me;
    }
    return oLastFocusCtrl;
}

// A control at x 300 with width 80 gives a right edge of 380, and CheckSize widens a narrower view
// to 384. Without controls the answer is {0, 0}, which grows nothing.
host::Value vkSdiView::GetMaxPos() {
    double right = 0, top = 0;
    for (const host::ObjectRef& control : aControls) {
        host::Window* window = asWindow(control);
        if (!window)
            continue;
        right = std::max(right, window->currentPos().x + window->currentSize().width);
        top = std::max(top, window->currentPos().y + window->currentSize().height);
    }
    return host::Value::array({right, top});
}

// The control does the clipboard work when it handles the key, and reports a change of its value
// itself (request 1) once it has made one: a new record then goes to 4, not to 2, and nothing is
// reported when nothing was cut or pasted.
void vkSdiView::CopyMarked() {
    // The target is settled when the key is posted; with no control remembered it is the view
    // itself.
    postEvent(host::event::kKeyboard, 3, {}, GetLastFocusCtrl());
}

void vkSdiView::CutMarked() {
    postEvent(host::event::kKeyboard, 24, {}, GetLastFocusCtrl());
}

void vkSdiView::PasteMarked() {
    postEvent(host::event::kKeyboard, 22, {}, GetLastFocusCtrl());
}
