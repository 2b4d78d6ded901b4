/*
 * Keeps a form's controls in up to three places: the full list, the edit pairs and the default
 * button. Lists are filled lazily: a query that finds its list empty starts the form's own
 * collectControls walk. Hiding and detaching go through the form's takeOff, after which the
 * entries are dropped here.
 */
#include "library/dialogs/control_registry.h"

#include <algorithm>

#include "library/dialogs/vkArea.h"
#include "library/dialogs/vkClientArea.h"
#include "library/dialogs/window_access.h"
#include "library/dialogs/window_roles.h"
#include "platform/core/swap_setting.h"

bool ControlRegistry::isOutsideRegistry(const host::ObjectRef& oCtrl) {
    return isInstance<vkClientArea>(oCtrl) || isInstance<vkArea>(oCtrl) || isHostScrollBar(oCtrl);
}

void ControlRegistry::enterControl(const host::ObjectRef& oCtrl) {
    auto* button = dynamic_cast<role::PushButton*>(oCtrl.get());
    if (!button)
        addEditControl(oCtrl);
    else if (button->isDefaultButton())
        setDefaultButton(oCtrl);
}

bool ControlRegistry::registerControl(const host::ObjectRef& oCtrl) {
    if (!oCtrl) {
        // Both lists are emptied before the walk, which would otherwise append to the old entries.
        aControls.clear();
        aEditControls.clear();
        // The shortcuts are collected again with the controls; the old ones would stand twice.
        resetShortcuts();
        collectControls();
        return false;
    }
    if (isOutsideRegistry(oCtrl))
        return false;
    // Registering a control twice keeps its first place in the list.
    if (std::find(aControls.begin(), aControls.end(), oCtrl) == aControls.end())
        aControls.push_back(oCtrl);
    enterControl(oCtrl);
    // A control may have been named append-only before it had an edit pair; its new pair is marked
    // now.
    markAppendPairs();
    return true;
}

host::Value ControlRegistry::allControls() {
    if (aControls.empty())
        registerControl({});
    return host::Value::array(host::Array(aControls.begin(), aControls.end()));
}

void ControlRegistry::ensureEditPairs() {
    // The test is on the edit pairs alone, so a form whose walk finds no such control is walked
    // again on the next call.
    if (aEditControls.empty()) {
        collectControls();
        lScatterEditCtrl = true;
    }
}

host::Value ControlRegistry::editControls() {
    ensureEditPairs();
    return editOnlyControls();
}

host::Value ControlRegistry::appendControls() {
    ensureEditPairs();
    return host::Value(aAppendControls);
}

void ControlRegistry::removeControl(const host::ObjectRef& oCtrl) {
    // Hides first, then detaches; a control that is no host window is only hidden.
    auto remove = [this](const host::ObjectRef& control) {
        hideControl(control);
        if (auto window = std::dynamic_pointer_cast<host::Window>(control))
            takeOff(window);
    };
    if (!oCtrl) {
        // Collects first, so that controls not yet listed are hidden and taken off too.
        if (aControls.empty())
            allControls();
        // Loops over a copy, so the walk stays valid if hiding or detaching a control changes the
        // registry.
        for (const host::ObjectRef& control : std::vector<host::ObjectRef>(aControls))
            if (windowStatus(control) == 1)
                remove(control);
        aControls.clear();
        aEditControls.clear();
        aAppendControls->clear();
        return;
    }
    if (windowStatus(oCtrl) != 1)
        return;
    remove(oCtrl);
    std::erase(aControls, oCtrl);
    // The same control can stand in all three lists, so each is cleared of it.
    std::erase_if(aEditControls, [&](const EditPair& p) { return p.control == oCtrl; });
    std::erase(*aAppendControls, host::Value(oCtrl));
}

host::ObjectRef ControlRegistry::firstEditControl() const {
    // Registration order decides. With pairs A (append-only) and B, both enabled and visible,
    // append mode answers A and any other mode B.
    for (const EditPair& pair : aEditControls)
        if (windowEnabled(pair.control) && windowVisible(pair.control) && (lAppendMode || !pair.appendOnly))
            return pair.control;
    for (const host::ObjectRef& control : aControls)
        if (windowEnabled(control) &&
            (isDataBinding(control) || isHostPushButton(control) || isInstance<role::PushButton>(control)))
            return control;
    return {};
}

host::ObjectRef ControlRegistry::setDefaultButton(const host::ObjectRef& oButton) {
    // The condition decides whether oButton is stored; the button held before is answered either
    // way.
    return host::swapSetting(oDefaultButton,
                             isInstance<role::PushButton>(oButton) || isHostPushButton(oButton), oButton);
}
