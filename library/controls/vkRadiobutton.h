#pragma once
// The library's data-bound radio button: the host radio button with the edit-control protocol.
// Only a selection that leaves the button selected is reported, and a group is handed true.

#include "library/controls/edit_control.h"
#include "library/dialogs/make_initialized.h"
#include "platform/gui/radio_button.h"

class vkRadiobutton : public EditPart<host::RadioButton, SettingControl>, public MadeWithNew<vkRadiobutton> {
public:
    const host::Class& classObject() const override;

protected:
    // The user's selection; the buttons of the group that it switches off are marked changed, so
    // that their fields are saved with it.
    void userSelect(int state) override;
    host::Value groupValue() override { return true; }
    bool reportsSelection() override;
};

const host::Class& VKRADIOBUTTON();
