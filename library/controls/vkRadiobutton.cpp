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

void vkRadiobutton::userSelect(int state) {
    std::vector<std::shared_ptr<host::RadioButton>> wereOn;
    for (const std::shared_ptr<host::RadioButton>& mate : groupMates())
        if (mate->selection())
            wereOn.push_back(mate);
    EditPart::userSelect(state);
    // Unmarked, a save would write only the button chosen, and the record would keep the old
    // choice beside the new one.
    for (const std::shared_ptr<host::RadioButton>& mate : wereOn)
        if (!mate->selection())
            mate->changed(true);
}
