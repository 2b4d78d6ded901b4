/*
 * Supplies the check box's class object, built on first use, and holds back focus until status is
 * 1.
 */
#include "library/controls/vkCheckBox.h"

const host::Class& VKCHECKBOX() {
    static const host::Class kClass("vkCheckBox", editControlBases<host::CheckBox>());
    return kClass;
}

const host::Class& vkCheckBox::classObject() const {
    return VKCHECKBOX();
}

host::ObjectRef vkCheckBox::SetFocus() {
    if (status() != 1)
        return self();
    return EditControl::SetFocus();
}
