#pragma once
// The list option dialogs of the five record windows (USLISTE, LILISTE, LGLISTE, AFLISTE, AGLISTE):
// the user picks a list and makes it, printed or as text, as often as wanted, until "Abbrechen".
// Each is registered as an action under its class name that answers a new dialog made with
// (parent, owner, position); the list command sets its record window and shows it modal.
//
// GUI thread.

#include <string>
#include <vector>

#include "library/dialogs/vkDialog.h"
#include "program/forms/form_layout.h"
#include "program/output/output_choice.h"
#include "program/services/list_option_dialog.h"

namespace vorovoz {

struct ListDialogForm {
    const LayoutTable& layout;
    std::string className;  // "AFLISTE"
    std::string title;      // "Vorovozn"
};

class ListDialog : public FormLayout<vkDialog>, public ListOptionDialog {
public:
    ListDialog(const ListDialogForm& listForm, const DialogArgs& args);

    const host::Class& classObject() const override;
    // Gives the four buttons their actions and bitmaps (the dialog must be held by a shared_ptr).
    void setActions();

    // The record window whose work area the outputs read.
    void dataDialog(const host::ObjectRef& oRecordWindow) override { dataDialog_ = oRecordWindow; }
    host::ObjectRef dataDialog() const { return dataDialog_; }

    // The layout's Create (hidden), then the presets of the dialog's kind.
    void create() override;

    // The user's choice as the outputs read it, with the record window's group work areas.
    output::OutputChoice choice() const;
    // PBDrucken, PBCB, PBEdit and PBCancel: blocked while an output runs.
    std::vector<host::ObjectRef> outputButtons() const;

private:
    const ListDialogForm& listForm_;
    host::ObjectRef dataDialog_;
};

// The dialog of a class name, made as the list command makes it; nothing for another name.
std::shared_ptr<ListDialog> newListDialog(const std::string& className, const DialogArgs& args);

}  // namespace vorovoz
