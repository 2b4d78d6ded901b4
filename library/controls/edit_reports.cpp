#include "library/controls/edit_reports.h"

#include "library/application/app_functions.h"
#include "library/application/message_boxes.h"
#include "library/bars/vkStatusBar.h"
#include "library/controls/vkGroup.h"
#include "library/dialogs/form_state.h"
#include "library/dialogs/message_table.h"
#include "library/dialogs/vkDialog.h"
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

std::optional<host::Value> tellParent(const host::ObjectRef& oParent, std::string_view name,
                                      const host::Args& args) {
    if (!oParent)
        return std::nullopt;
    std::string upper = host::cp850::upper(name);
    host::Value a0 = host::arg(args, 0);
    if (auto* group = dynamic_cast<vkGroup*>(oParent.get())) {
        if (upper == "SETCHANGESTATE") {
            group->SetChangeState(args);
            return host::Value();
        }
        if (upper == "SETLASTFOCUSCTRL") {
            group->SetLastFocusCtrl(a0.object());
            return host::Value();
        }
        if (upper == "SETCURRENT")
            return host::Value(group->SetCurrent(a0.object()));
    }
    if (auto* dialog = dynamic_cast<vkDialog*>(oParent.get())) {
        if (upper == "SETCHANGESTATE")
            return host::Value(dialog->SetChangeState(a0, host::arg(args, 1), host::arg(args, 2)));
        if (upper == "SETLASTFOCUSCTRL") {
            dialog->SetLastFocusCtrl(a0.object());
            return host::Value(oParent);
        }
        if (upper == "ENABLEFOCUSFRAME")
            return host::Value(dialog->EnableFocusFrame());
        if (upper == "CLIENTAREA")
            return host::Value(dialog->ClientArea());
        if (upper == "SETCURRENT")
            return std::nullopt;
    }
    host::Value parent(oParent);
    if (!hasMessage(parent, name))
        return std::nullopt;
    return sendMessage(parent, name, args);
}

void tellChanged(const host::ObjectRef& oParent, const host::ObjectRef& oCtrl) {
    tellParent(oParent, "SetChangeState", {change_state::kChanged, host::Value(), host::Value(oCtrl)});
}

void tellFocused(const host::ObjectRef& oParent, const host::ObjectRef& oCtrl) {
    tellParent(oParent, "SetLastFocusCtrl", {host::Value(oCtrl)});
    tellParent(oParent, "SetCurrent", {host::Value(oCtrl)});
}

bool isControlGroup(const host::ObjectRef& oParent) {
    return isInstance<vkGroup>(oParent);
}

void clearStatusMessage() {
    if (auto bar = std::dynamic_pointer_cast<vkStatusBar>(APPSTATUSBAR()))
        bar->SetMessage();
}

host::ObjectRef contextTarget(const host::ObjectRef& oParent) {
    if (std::optional<host::Value> area = tellParent(oParent, "ClientArea"); area && area->isObject())
        return area->object();
    if (host::ObjectRef area = drawingAreaOf(oParent))
        return area;
    if (std::optional<host::Value> area = tellParent(oParent, "drawingArea"); area && area->isObject())
        return area->object();
    return oParent;
}

void joinGroup(const host::Value& oParentArg, const host::ObjectRef& oLogicalParent,
               const host::ObjectRef& oCtrl) {
    host::ObjectRef group;
    if (isInstance<vkGroup>(oParentArg))
        group = oParentArg.object();
    else if (isInstance<vkGroup>(oLogicalParent))
        group = oLogicalParent;
    if (group)
        sendMessage(host::Value(group), "AddItem", {host::Value(oCtrl)});
}

ControlTone SetControlTone(ControlTone tone) {
    std::swap(tone, toneFunction());
    if (!toneFunction())
        toneFunction() = libraryTone;
    return tone;
}

void controlTone(int frequency) {
    toneFunction()(frequency);
}

void showControlMessage(const std::string& cMessage, const host::ObjectRef& oBar) {
    if (auto bar = std::dynamic_pointer_cast<vkStatusBar>(oBar))
        bar->SetMessageEx(host::Value(cMessage), 10, 200, true);
    else
        controlTone(880);
}
