#pragma once
// The library's data-bound radio button: the host radio button with the edit-control protocol.
// Only a selection that leaves the button selected is reported, and a group is handed true.

#include "library/controls/edit_control.h"
#include "platform/gui/radio_button.h"

class vkRadiobutton : public EditPart<host::RadioButton> {
public:
    static std::shared_ptr<vkRadiobutton> New(const host::Value& oParent = {}, const host::Value& oOwner = {},
                                              const host::Value& aPos = {}, const host::Value& aSize = {},
                                              const host::Value& aPP = {}, const host::Value& lVisible = {});

    const host::Class& classObject() const override;
    // Also joins a vkSettingGroup parent (once, as the check box).
    void Init(const host::Value& oParent = {}, const host::Value& oOwner = {}, const host::Value& aPos = {},
              const host::Value& aSize = {}, const host::Value& aPP = {},
              const host::Value& lVisible = {}) override;

protected:
    host::Value groupValue() override { return true; }
    bool reportsSelection() override;
};

const host::Class& VKRADIOBUTTON();
