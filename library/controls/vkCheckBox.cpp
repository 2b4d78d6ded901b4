#include "library/controls/vkCheckBox.h"
#include "library/controls/vkSettingGroup.h"
#include "library/dialogs/make_initialized.h"

std::shared_ptr<vkCheckBox> vkCheckBox::New(const host::Value& oParent, const host::Value& oOwner,
                                            const host::Value& aPos, const host::Value& aSize,
                                            const host::Value& aPP, const host::Value& lVisible) {
    return makeInitialized<vkCheckBox>(oParent, oOwner, aPos, aSize, aPP, lVisible);
}

const host::Class& VKCHECKBOX() {
    static const host::Class kClass("vkCheckBox",
                                    {&hostPartClass<host::CheckBox>(), &VKPARENT(), &VKTOOLTIP(), &VKEDIT()});
    return kClass;
}

const host::Class& vkCheckBox::classObject() const {
    return VKCHECKBOX();
}

void vkCheckBox::Init(const host::Value& oParent, const host::Value& oOwner, const host::Value& aPos,
                      const host::Value& aSize, const host::Value& aPP, const host::Value& lVisible) {
    EditControl::Init(oParent, oOwner, aPos, aSize, aPP, lVisible);
    joinSettingGroup(oParent, self());
}

host::ObjectRef vkCheckBox::SetFocus() {
    if (status() != 1)
        return self();
    return EditControl::SetFocus();
}

void joinSettingGroup(const host::Value& oParent, const host::ObjectRef& oCtrl) {
    if (isInstance<vkSettingGroup>(oParent))
        sendMessage(oParent, "AddItem", {host::Value(oCtrl)});
}
