#include "library/controls/vkRadiobutton.h"

const host::Class& VKRADIOBUTTON() {
    static const host::Class kClass("vkRadiobutton", editControlBases<host::RadioButton>());
    return kClass;
}

const host::Class& vkRadiobutton::classObject() const {
    return VKRADIOBUTTON();
}

bool vkRadiobutton::reportsSelection() {
    host::Value selected = editBuffer();
    return selected.isLogical() && selected.logical();
}
