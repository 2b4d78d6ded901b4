// The page's focus memory: which control gets the focus when the page is entered, which one had it
// last, and the hand-over of the focus to the drawing area.

#include "library/base/conversions.h"
#include "library/dialogs/control_group.h"
#include "library/dialogs/object_tests.h"
#include "library/dialogs/vkDialog.h"
#include "library/dialogs/window_access.h"
#include "library/tabs/vkTabDrawArea.h"
#include "library/tabs/vkTabPage.h"
#include "platform/gui/focus.h"

namespace {

// Remembers the page's last and first focus control and picks the control that gets the focus on
// entry. SetFocus focuses the page window, then hands a given control to SetFocusTo, which
// replaces an unusable target with the first edit control or the remembered one. The result goes
// through SetLastFocusCtrl, which also informs the control host above the page and, in scroll
// mode, brings the control into view.
bool canTakeFocus(const host::ObjectRef& o) {
    return windowEnabled(o) && windowVisible(o);
}

}  // namespace

bool vkTabPage::SetFocus(const host::Value& oCtrl) {
    if (status() != 1)
        return false;
    // True does not mean that the focus moved: an inactive page leaves it where it is.
    if (!lActive)
        return true;
    host::SetAppFocus(selfWindow());
    if (oCtrl.isObject() && oCtrl.object() != shared_from_this())
        SetFocusTo(oCtrl, host::Value(true));
    return true;
}

bool vkTabPage::SetFocusTo(const host::Value& oCtrlArg, const host::Value& lFocusArg) {
    if (status() != 1)
        return false;
    host::ObjectRef me = shared_from_this();
    host::Value oCtrl = oCtrlArg;
    auto pageOrArea = [&](const host::Value& v) {
        return v.isObject() && (v.object() == me || isInstance<vkTabDrawArea>(v));
    };
    auto unusable = [&] { return !oCtrl.isObject() || pageOrArea(oCtrl); };
    if (unusable()) {
        // A number asks for the first edit control even when lBuild is set; an empty argument then
        // goes straight to the remembered control.
        if (!lBuild || oCtrl.isNumber())
            oCtrl = GetFirstEditCtrl();
        if (unusable()) {
            oCtrl = GetLastFocusCtrl();
            // GetLastFocusCtrl answers with the page itself when it has nothing usable, so the
            // first edit control is tried again.
            if (pageOrArea(oCtrl))
                oCtrl = GetFirstEditCtrl();
        }
    }
    // Only an explicit false suppresses the focus change; the control is remembered either way.
    bool lFocus = !lFocusArg.isLogical() || lFocusArg.logical();
    if (!oCtrl.isObject() || !ISOBJECTEX(oCtrl))
        return true;
    SetLastFocusCtrl(oCtrl);
    if (oCtrl.object() != me && lFocus)
        if (auto window = std::dynamic_pointer_cast<host::Window>(oCtrl.object()))
            host::SetAppFocus(window);
    return true;
}

void vkTabPage::SetLastFocusCtrl(const host::Value& oCtrlArg) {
    if (!oCtrlArg.isObject() || !ISOBJECTEX(oCtrlArg))
        return;
    host::ObjectRef control = oCtrlArg.object();
    host::ObjectRef parent = hostParent(control);
    // A member is remembered as its group, so re-entry goes to the group.
    if (parent && isInstance<ControlGroup>(parent))
        control = parent;
    host::ObjectRef me = shared_from_this();
    // The page itself is stored as an empty reference, since a shared reference to itself would
    // keep it alive.
    oLastFocusCtrl = control == me ? host::ObjectRef() : control;
    host::ObjectRef logical = GetParent();
    if (ControlHost* host = controlHost(logical); host && logical != me)
        host->rememberFocus(control);
    if (lScrollMode && control != me) {
        host::ObjectRef target = control;
        if (auto* group = dynamic_cast<ControlGroup*>(control.get())) {
            host::Value item = group->currentGroupMember();
            // Scrolls to the group's current member; without one the whole group is the target.
            if (item.isObject() && asWindow(item.object()))
                target = item.object();
        }
        scrollIntoView(target);
    }
}

host::Value vkTabPage::GetLastFocusCtrl() {
    host::Value self(shared_from_this());
    if (!oLastFocusCtrl)
        return self;
    if (windowStatus(oLastFocusCtrl) != 1) {
        SetLastFocusCtrl(self);
        return self;
    }
    return host::Value(oLastFocusCtrl);
}

void vkTabPage::SetFirstFocusCtrl(const host::Value& oCtrl) {
    if (oCtrl.isObject() && asWindow(oCtrl.object()))
        oFirstFocusCtrl = oCtrl.object();
}

host::Value vkTabPage::GetFirstFocusCtrl() {
    // An unusable control is passed over but not forgotten, so it counts again once enabled and
    // visible.
    if (oFirstFocusCtrl && isLive(oFirstFocusCtrl) && canTakeFocus(oFirstFocusCtrl))
        return host::Value(oFirstFocusCtrl);
    return GetFirstEditCtrl();
}

void vkTabPage::AcceleratorSetLastFocus(const host::ObjectRef& oCtrl) {
    SetLastFocusCtrl(host::Value(oCtrl));
}

host::ObjectRef vkTabPage::AcceleratorDrawingArea() {
    return oDrawingArea;
}

void vkTabPage::PaintFocusFrame(const host::ObjectRef& oCtrl, const host::Value& nColor) {
    if (oDrawingArea && nColor.isNumber())
        oDrawingArea->PaintFocusFrame(oCtrl, int(nColor.number()));
}
