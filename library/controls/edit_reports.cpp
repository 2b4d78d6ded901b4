/*
 * Passes an edit control's news to its parent and to the application, asking first what the
 * receiver is. controlHost, isInstance or a dynamic_cast decides, and a receiver of another kind
 * is passed over without an error, so callers need no check of their own. The one state kept here
 * is the installed tone function: SetControlTone swaps it, controlTone calls it, and
 * showControlMessage falls back on it when the bar it is given is no StatusLine.
 */
#include "library/controls/edit_reports.h"

#include "library/base/tones.h"
#include "library/controls/vkGroup.h"
#include "library/dialogs/app_functions.h"
#include "library/dialogs/control_host.h"
#include "library/dialogs/form_state.h"
#include "library/dialogs/status_line.h"
#include "library/dialogs/window_access.h"

namespace {

void libraryTone(int frequency) {
    VKTONE(frequency);
}

ControlTone& toneFunction() {
    static ControlTone tone = libraryTone;
    return tone;
}

}  // namespace

void tellChangeState(const host::ObjectRef& oParent, const host::Value& nState, const host::Value& lForce,
                     const host::Value& xCargo) {
    if (ControlHost* host = controlHost(oParent))
        host->reportChangeState(nState, lForce, xCargo);
}

void tellChanged(const host::ObjectRef& oParent, const host::ObjectRef& oCtrl) {
    // The control travels as the cargo, and the force argument stays nil.
    tellChangeState(oParent, change_state::kChanged, host::Value(), host::Value(oCtrl));
}

void tellLastFocus(const host::ObjectRef& oParent, const host::ObjectRef& oCtrl) {
    if (ControlHost* host = controlHost(oParent))
        host->rememberFocus(oCtrl);
}

void tellFocused(const host::ObjectRef& oParent, const host::ObjectRef& oCtrl) {
    if (ControlHost* host = controlHost(oParent)) {
        host->rememberFocus(oCtrl);
        host->takeCurrent(oCtrl);
    }
}

std::optional<bool> parentFocusFrame(const host::ObjectRef& oParent) {
    ControlHost* host = controlHost(oParent);
    // None stands both for a parent that is no host and for a host without a switch.
    return host ? host->focusFrameSwitch() : std::nullopt;
}

bool isControlGroup(const host::ObjectRef& oParent) {
    return isInstance<vkGroup>(oParent);
}

void clearStatusMessage() {
    host::ObjectRef bar = APPSTATUSBAR();
    if (auto* line = dynamic_cast<StatusLine*>(bar.get()))
        line->SetMessage({}, {}, {}, {});
}

host::ObjectRef contextTarget(const host::ObjectRef& oParent) {
    if (ControlHost* host = controlHost(oParent))
        if (host::ObjectRef area = host->contextArea())
            return area;
    if (host::ObjectRef area = drawingAreaOf(oParent))
        return area;
    return oParent;
}

void joinGroup(const host::Value& oParentArg, const host::ObjectRef& oLogicalParent,
               const host::ObjectRef& oCtrl) {
    // Stays empty when neither candidate is a group; the cast below then gives null and nothing is
    // added.
    host::ObjectRef group;
    if (isInstance<vkGroup>(oParentArg))
        group = oParentArg.object();
    else if (isInstance<vkGroup>(oLogicalParent))
        group = oLogicalParent;
    if (auto* members = dynamic_cast<vkGroup*>(group.get()))
        members->AddItem(host::Value(oCtrl));
}

ControlTone SetControlTone(ControlTone tone) {
    // After the swap the parameter holds the function to give back. The test for an empty one must
    // follow it, because controlTone calls whatever is installed and an empty std::function throws
    // when called.
    std::swap(tone, toneFunction());
    if (!toneFunction())
        toneFunction() = libraryTone;
    return tone;
}

void controlTone(int frequency) {
    toneFunction()(frequency);
}

void showControlMessage(const std::string& cMessage, const host::ObjectRef& oBar) {
    if (auto* bar = dynamic_cast<StatusLine*>(oBar.get()))
        bar->SetMessageEx(host::Value(cMessage), 10, 200, true);
    else
        controlTone(880);
}
