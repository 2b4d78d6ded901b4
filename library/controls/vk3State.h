#pragma once
// The library's data-bound three-state box: the host three-state box with the edit-control
// protocol. Its value is 0, 1 or 2 (undetermined).

#include "library/controls/edit_control.h"
#include "platform/gui/three_state.h"

class vk3State : public EditPart<host::ThreeState> {
public:
    static std::shared_ptr<vk3State> New(const host::Value& oParent = {}, const host::Value& oOwner = {},
                                         const host::Value& aPos = {}, const host::Value& aSize = {},
                                         const host::Value& aPP = {}, const host::Value& lVisible = {});

    const host::Class& classObject() const override;
    // Also joins a vkSettingGroup parent (once, as the check box).
    void Init(const host::Value& oParent = {}, const host::Value& oOwner = {}, const host::Value& aPos = {},
              const host::Value& aSize = {}, const host::Value& aPP = {},
              const host::Value& lVisible = {}) override;
};

const host::Class& VK3STATE();
