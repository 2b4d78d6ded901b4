/*
 * Builds the three-state box's class object once, on the first call.
 */
#include "library/controls/vk3State.h"

const host::Class& VK3STATE() {
    static const host::Class kClass("vk3State", editControlBases<host::ThreeState>());
    return kClass;
}

const host::Class& vk3State::classObject() const {
    return VK3STATE();
}
