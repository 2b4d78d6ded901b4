#pragma once
// The library's data-bound three-state box: the host three-state box with the edit-control
// protocol. Its value is 0, 1 or 2 (undetermined).

#include "library/controls/edit_control.h"
#include "library/dialogs/make_initialized.h"
#include "platform/gui/three_state.h"

class vk3State : public EditPart<host::ThreeState, SettingControl>, public MadeWithNew<vk3State> {
public:
    const host::Class& classObject() const override;
};

const host::Class& VK3STATE();
