/*
 * Builds the vkArea class object once, derived from VKSTATIC().
 */
#include "library/dialogs/vkArea.h"

const host::Class& VKAREA() {
    static const host::Class kClass("vkArea", {&VKSTATIC()});
    return kClass;
}

const host::Class& vkArea::classObject() const {
    return VKAREA();
}
