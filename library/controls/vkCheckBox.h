#pragma once
// The library's data-bound check box: the host check box with the edit-control protocol.

#include "library/controls/edit_control.h"
#include "library/dialogs/make_initialized.h"
#include "platform/gui/check_box.h"

class vkCheckBox : public EditPart<host::CheckBox, SettingControl>, public MadeWithNew<vkCheckBox> {
public:
    const host::Class& classObject() const override;
    // Before creation the box gives no focus and answers itself.
    host::ObjectRef SetFocus() override;
};

const host::Class& VKCHECKBOX();
