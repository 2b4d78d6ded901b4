#include "library/controls/vkRadiobutton.h"

#include "library/controls/vkCheckBox.h"
#include "library/dialogs/make_initialized.h"

std::shared_ptr<vkRadiobutton> vkRadiobutton::New(const host::Value& oParent, const host::Value& oOwner,
                                                  const host::Value& aPos, const host::Value& aSize,
                                                  const host::Value& aPP, const host::Value& lVisible) {
    return makeInitialized<vkRadiobutton>(oParent, oOwner, aPos, aSize, aPP, lVisible);
}

const host::Class& VKRADIOBUTTON() {
    static const host::Class kClass(
        "vkRadiobutton", {&hostPartClass<host::RadioButton>(), &VKPARENT(), &VKTOOLTIP(), &VKEDIT()});
    return kClass;
}

const host::Class& vkRadiobutton::classObject() const {
    return VKRADIOBUTTON();
}

void vkRadiobutton::Init(const host::Value& oParent, const host::Value& oOwner, const host::Value& aPos,
                         const host::Value& aSize, const host::Value& aPP, const host::Value& lVisible) {
    EditControl::Init(oParent, oOwner, aPos, aSize, aPP, lVisible);
    joinSettingGroup(oParent, self());
}

bool vkRadiobutton::reportsSelection() {
    host::Value selected = editBuffer();
    return selected.isLogical() && selected.logical();
}
