#include "library/controls/vk3State.h"

#include "library/controls/vkCheckBox.h"
#include "library/dialogs/make_initialized.h"

std::shared_ptr<vk3State> vk3State::New(const host::Value& oParent, const host::Value& oOwner,
                                        const host::Value& aPos, const host::Value& aSize,
                                        const host::Value& aPP, const host::Value& lVisible) {
    return makeInitialized<vk3State>(oParent, oOwner, aPos, aSize, aPP, lVisible);
}

const host::Class& VK3STATE() {
    static const host::Class kClass(
        "vk3State", {&hostPartClass<host::ThreeState>(), &VKPARENT(), &VKTOOLTIP(), &VKEDIT()});
    return kClass;
}

const host::Class& vk3State::classObject() const {
    return VK3STATE();
}

void vk3State::Init(const host::Value& oParent, const host::Value& oOwner, const host::Value& aPos,
                    const host::Value& aSize, const host::Value& aPP, const host::Value& lVisible) {
    EditControl::Init(oParent, oOwner, aPos, aSize, aPP, lVisible);
    joinSettingGroup(oParent, self());
}
