// Focus memory of a dialog: the first control to get the focus and the control that had it last.

#include "library/dialogs/object_tests.h"
#include "library/dialogs/vkDialog.h"
#include "library/dialogs/window_access.h"

namespace {

bool canTakeFocus(const host::ObjectRef& o) {
    return windowEnabled(o) && windowVisible(o);
}

}  // namespace

void vkDialog::SetFirstFocusCtrl(const host::ObjectRef& oCtrl) {
    if (asWindow(oCtrl))
        oFirstFocusCtrl = oCtrl;
}

host::ObjectRef vkDialog::GetFirstFocusCtrl() {
    if (isLive(oFirstFocusCtrl) && canTakeFocus(oFirstFocusCtrl))
        return oFirstFocusCtrl;
    return GetFirstEditCtrl();
}

host::ObjectRef vkDialog::GetFirstEditCtrl() {
    for (const EditPair& pair : aEditControls)
        if (canTakeFocus(pair.control) && (lAppendMode || !pair.appendOnly))
            return pair.control;
    for (const host::ObjectRef& control : aControls)
        if (windowEnabled(control) &&
            (isDataBinding(control) || isHostPushButton(control) || isA(control, "vkPushButton")))
            return control;
    return {};
}

void vkDialog::SetLastFocusCtrl(const host::ObjectRef& oCtrl) {
    if (!isLive(oCtrl))
        return;
    host::ObjectRef parent = hostParent(oCtrl);
    host::ObjectRef control = isA(parent, "vkGroup") ? parent : oCtrl;
    // The dialog itself is kept as no control: the dialog must not hold itself.
    oLastFocusCtrl = control == shared_from_this() ? host::ObjectRef() : control;
}

host::ObjectRef vkDialog::GetLastFocusCtrl() {
    if (!oLastFocusCtrl)
        return shared_from_this();
    if (windowStatus(oLastFocusCtrl) == 0) {
        oLastFocusCtrl.reset();
        return shared_from_this();
    }
    return oLastFocusCtrl;
}

bool vkDialog::EnableAccelerator(std::optional<bool> lOn) {
    bool previous = lAccelerator;
    if (nAppMode == app_mode::kMdiApp) {
        lAccelerator = false;
        return false;
    }
    if (lOn)
        lAccelerator = *lOn;
    return previous;
}

bool vkDialog::EnableAutoScroll(std::optional<bool> lOn) {
    bool previous = lEnableScroll;
    if (lOn && status() != 1)
        lEnableScroll = *lOn;
    return previous;
}
