/*
 * Decides whether an object can still be used, asking its window status first and its general
 * status second.
 */
#include "library/dialogs/object_tests.h"

#include "platform/core/status.h"
#include "platform/gui/window.h"

bool isLive(const host::ObjectRef& object) {
    if (!object)
        return false;
    if (auto* window = dynamic_cast<const host::Window*>(object.get()))
        return window->status() == 1;
    if (auto* status = dynamic_cast<const host::HasStatus*>(object.get()))
        return status->objectStatus() == 1;
    // An object with neither status counts as live.
    return true;
}

bool isLive(const host::Value& value) {
    return value.isObject() && isLive(value.object());
}
