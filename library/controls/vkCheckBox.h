#pragma once
// The library's data-bound check box: the host check box with the edit-control protocol.

#include "library/controls/edit_control.h"
#include "platform/gui/check_box.h"

class vkCheckBox : public EditPart<host::CheckBox> {
public:
    // The runtime's new: makes the box and runs Init with the six arguments.
    static std::shared_ptr<vkCheckBox> New(const host::Value& oParent = {}, const host::Value& oOwner = {},
                                           const host::Value& aPos = {}, const host::Value& aSize = {},
                                           const host::Value& aPP = {}, const host::Value& lVisible = {});

    const host::Class& classObject() const override;
    // Also joins a vkSettingGroup parent; the group keeps a member once, so the second hand-over
    // in Create changes nothing.
    void Init(const host::Value& oParent = {}, const host::Value& oOwner = {}, const host::Value& aPos = {},
              const host::Value& aSize = {}, const host::Value& aPP = {},
              const host::Value& lVisible = {}) override;
    // Before creation the box gives no focus and answers itself.
    host::ObjectRef SetFocus() override;
};

const host::Class& VKCHECKBOX();

// Hands a check box, three-state box or radio button to a vkSettingGroup parent at Init.
void joinSettingGroup(const host::Value& oParent, const host::ObjectRef& oCtrl);
