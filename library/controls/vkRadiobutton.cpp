#include "library/controls/vkRadiobutton.h"

const host::Class& VKRADIOBUTTON() {
    static const host::Class kClass(
        "vkRadiobutton", {&hostPartClass<host::RadioButton>(), &VKPARENT(), &VKTOOLTIP(), &VKEDIT()});
    return kClass;
}

const host::Class& vkRadiobutton::classObject() const {
    return VKRADIOBUTTON();
}

bool vkRadiobutton::reportsSelection() {
    host::Value selected = editBuffer();
    return selected.isLogical() && selected.logical();
}
