// Focus memory of a dialog: the first control to get the focus and the control that had it last.

#include <algorithm>

#include "library/dialogs/app_functions.h"
#include "library/dialogs/control_group.h"
#include "library/dialogs/object_tests.h"
#include "library/dialogs/vkDialog.h"
#include "library/dialogs/window_access.h"
#include "library/dialogs/window_roles.h"
#include "platform/core/swap_setting.h"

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

void vkDialog::SetLastFocusCtrl(const host::ObjectRef& oCtrl) {
    if (!isLive(oCtrl))
        return;
    host::ObjectRef parent = hostParent(oCtrl);
    host::ObjectRef control = isInstance<ControlGroup>(parent) ? parent : oCtrl;
    // The dialog itself is kept as no control: the dialog must not hold itself.
    oLastFocusCtrl = control == shared_from_this() ? host::ObjectRef() : control;
}

void vkDialog::rememberFocus(const host::ObjectRef& oCtrl) {
    // A control reports the focus from its queued focus-gained event. When the program has given
    // the focus to another control since and it is still there, the report is stale: remembering
    // it would let the dialog's own queued focus event take the focus back to the reporter.
    host::ObjectRef focus = focusWindow();
    auto* reporter = asWindow(oCtrl);
    bool stale = reporter && focus && focus == oChosenFocus.lock() && focus != oCtrl &&
                 !reporter->isAncestorOf(asWindow(focus));
    if (!stale)
        SetLastFocusCtrl(oCtrl);
}

host::ObjectRef vkDialog::focusOnShow() {
    // A control the program focused while the dialog was still hidden keeps the focus; otherwise
    // the first control takes it.
    host::ObjectRef focus = focusWindow();
    if (focus && focus != shared_from_this() && GETPARENTDIALOG(focus) == shared_from_this())
        return focus;
    return GetFirstFocusCtrl();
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

host::ObjectRef vkDialog::AcceleratorEntry(const host::ObjectRef& oStop, bool lForward) {
    auto* tabs = dynamic_cast<role::TabControl*>(oStop.get());
    if (!tabs)
        return oStop;
    // The tab control is a stop of the dialog's walk only for the page it shows: coming from the
    // control before it the walk enters that page's first control, from the control after it the
    // page's last one, as if the page's controls stood in the dialog's own order.
    host::ObjectRef page = tabs->activePage();
    auto* pageKeys = dynamic_cast<vkAccelerator*>(page.get());
    if (!pageKeys || !canTakeFocus(page))
        return {};
    const std::vector<host::ObjectRef>& stops = pageKeys->TabStopOrder();
    auto takes = [](const host::ObjectRef& c) { return isLive(c) && canTakeFocus(c); };
    if (lForward) {
        auto first = std::find_if(stops.begin(), stops.end(), takes);
        return first == stops.end() ? host::ObjectRef() : *first;
    }
    auto last = std::find_if(stops.rbegin(), stops.rend(), takes);
    return last == stops.rend() ? host::ObjectRef() : *last;
}

bool vkDialog::EnableAccelerator(std::optional<bool> lOn) {
    if (nAppMode == app_mode::kMdiApp) {
        lAccelerator = false;
        return false;
    }
    return host::swapSetting(lAccelerator, lOn);
}

bool vkDialog::EnableAutoScroll(std::optional<bool> lOn) {
    return host::swapSetting(lEnableScroll, status() != 1 ? lOn : std::nullopt);
}
