#pragma once
// The settings dialog SYSTEM (layout _system), opened modally by SYSTEMDLG: the program's eight
// switches and the header remark of VOROVOZ.INI shown in check boxes and an entry, saved in a
// fixed order into the file as it stands at the save (the file is replaced whole, a failed write
// keeps the old one), with message beep and tooltips switched at once.

#include "program/forms/form_layout.h"

namespace vorovoz {

class SYSTEM : public FormLayout<vkDialog> {
public:
    explicit SYSTEM(const DialogArgs& args);
    const host::Class& classObject() const override;

    // The actions of the buttons and the change-state callable (they hold the dialog weakly).
    void init();
    // Created hidden (the modal loop shows it), the controls filled from the file, save disabled.
    void create();
    // 0: the plain title and save disabled; 2: " [geändert]" and save enabled.
    void DlgStatusHandler(int nState);
    // Writes every setting into the file and switches message beep and tooltips; true. False when
    // the file could not be written (the user has been told; nothing is switched).
    bool Sichern();

private:
    std::shared_ptr<host::Value> remark = std::make_shared<host::Value>("");
};

// _system: the settings form.
const LayoutTable& settingsLayout();

// Opens the settings dialog modally; returns once it has ended.
void SYSTEMDLG();

}  // namespace vorovoz
