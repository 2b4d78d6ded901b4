// Focus memory of a dialog: the first control to get the focus and the control that had it last.

#include <algorithm>

#include "library/dialogs/app_functions.h"
#include "library/dialogs/control_group.h"
#include "library/dialogs/object_tests.h"
#include "library/dialogs/vkDialog.h"
#include "library/dialogs/window_access.h"
#include "library/dialogs/window_roles.h"
#include "platform/core/swap_setting.h"
#include "platform/gui/focus.h"
#include "platform/gui/scroll_bar.h"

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
    if (stale)
        return;
    SetLastFocusCtrl(oCtrl);
    // The focus moved on to this control (by a key or by the program) is brought into sight. Not
    // the control that gets it back when the window is entered again: the user left the form where
    // it stands, and finds it so. Nor one the user clicked, which is in sight where it was clicked:
    // moving the form then would take a button away from under the pointer before it is released.
    bool movedOn = oReportedFocus.lock() != oCtrl;
    oReportedFocus = oCtrl;
    if (movedOn && !host::focusChosenByClick())
        scrollIntoSight(oCtrl);
}

void vkDialog::scrollIntoSight(const host::ObjectRef& oCtrl) {
    auto vertical = std::dynamic_pointer_cast<host::ScrollBar>(oVScroll);
    auto horizontal = std::dynamic_pointer_cast<host::ScrollBar>(oHScroll);
    auto* control = asWindow(oCtrl);
    if (!lScrollMode || !vertical || !horizontal || !control || !oClientArea)
        return;
    // Its place in the form: one inside a group or a page stands where that window puts it.
    host::PointF c = control->currentPos();
    host::ObjectRef up = hostParent(oCtrl);
    for (; up && up != oClientArea; up = hostParent(up)) {
        auto* window = asWindow(up);
        if (!window)
            return;
        c.x += window->currentPos().x;
        c.y += window->currentPos().y;
    }
    if (!up)
        return;
    // The form is seen between the bars: above the horizontal one and left of the vertical one,
    // each 15 wide. A control larger than that shows its top-left part.
    constexpr double kBar = 15, kMargin = 4;
    host::SizeF size = control->currentSize(), area = drawingArea()->currentSize();
    host::PointF at = toPoint(windowPos(oClientArea));
    double x = at.x, y = at.y;
    if (y + c.y < kBar + kMargin)
        y = kBar + kMargin - c.y;
    if (y + c.y + size.height > area.height - kMargin)
        y = area.height - kMargin - c.y - size.height;
    if (x + c.x + size.width > area.width - kBar - kMargin)
        x = area.width - kBar - kMargin - c.x - size.width;
    if (x + c.x < kMargin)
        x = kMargin - c.x;
    // Within the bars' reach, so that the sliders tell where the form stands (Scroll's mapping:
    // y = position - range end + barFoot(), x = -position).
    double ry = vertical->range()[1], rx = horizontal->range()[1];
    y = std::clamp(y, barFoot() - std::max(ry, 0.0), barFoot());
    x = std::clamp(x, -std::max(rx, 0.0), 0.0);
    if (x == at.x && y == at.y)
        return;
    setWindowPos(oClientArea, host::Value::array({x, y}));
    vertical->setData(y + ry - barFoot());
    horizontal->setData(-x);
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
