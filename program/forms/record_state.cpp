// The record window's state handler: what the window offers in each change state.
//
// The handler runs again, nested, when a step it takes reports a change (a default put into an
// entry in state 3 moves the dialog to 4 at once): each state's steps are written to be correct
// when interrupted so, and the run that was interrupted goes on afterwards.

#include "library/bars/vkMenu.h"
#include "library/bars/vkToolBar.h"
#include "library/data/area_bracket.h"
#include "library/dialogs/form_state.h"
#include "platform/core/literal.h"
#include "platform/events/key_codes.h"
#include "program/forms/key_names.h"
#include "program/forms/record_window.h"
#include "program/services/pictures.h"
#include "program/services/record_window_functions.h"

namespace vorovoz {

void RecordWindow::switchGroup(int group, bool on) {
    if (auto menu = std::dynamic_pointer_cast<vkMenu>(Menu()))
        menu->SendCtrlGroup(group, on ? "EnableItem" : "DisableItem");
}

void RecordWindow::setStateItem(int bitmap, host::Block action, const std::string& tooltip) {
    if (auto bar = std::dynamic_pointer_cast<vkToolBar>(Toolbar()))
        bar->SetProperty(command::kStateItem, bitmap, host::Value(std::move(action)), tooltip);
}

// The steps states 2, 3 and 4 share, after their own.
void RecordWindow::editingSteps() {
    auto cancel = button("PBCancel");
    cancel->SetCaption("&Rückgängig"_cp);
    cancel->SetBitmap(picture::kUndo);
    cancel->Activate(host::Value(command([](RecordWindow& w) { w.UndoAll(); })));
    switchGroup(command::kGroupBrowse, false);
    switchGroup(command::kGroupChange, false);
    switchGroup(command::kGroupUndo, true);
    bindHotKeys(false);
}

void RecordWindow::DlgStatusHandler(int nState) {
    // Any state but the edited one comes from a record read again or a new one started: the
    // edits of a record that is gone are no more.
    if (nState != change_state::kEdited)
        editedRecordGone_ = false;
    auto save = button("PBSave");
    auto cancel = button("PBCancel");
    host::Block undo = command([](RecordWindow& w) { w.UndoAll(); });
    auto closeButton = [&] {
        cancel->SetCaption("A&bbrechen");
        cancel->Activate(host::Value(command([](RecordWindow& w) { w.EndDialog(); })));
        cancel->SetBitmap(picture::kCancel);
    };
    switch (nState) {
        case change_state::kUnchanged:
            setTitle(settings_.baseTitle);
            switchGroup(command::kGroupBrowse, true);
            switchGroup(command::kGroupChange, true);
            switchGroup(command::kGroupUndo, false);
            switchGroup(command::kGroupClose, true);
            bindHotKeys(true);
            setStateItem(
                picture::kDeleteRecord,
                command([](RecordWindow& w) { w.deleteShown(); }, FileOperation::Kind::remove),
                "Aktuellen Datensatz löschen ["_cp + keyName(host::key::altKey(host::key::kDelete)) + "]");
            save->Disable();
            closeButton();
            afterMove();
            vkDialog::SetFocus(GetFirstEditCtrl());
            break;
        case change_state::kReadOnly:
            setTitle(settings_.baseTitle + " [readonly]");
            switchGroup(command::kGroupBrowse, true);
            switchGroup(command::kGroupChange, false);
            switchGroup(command::kGroupUndo, false);
            if (auto bar = std::dynamic_pointer_cast<vkToolBar>(Toolbar()))
                bar->DisableItem(command::kStateItem);
            save->Disable();
            cancel->Enable();
            closeButton();
            break;
        case change_state::kEdited:
            setTitle(settings_.baseTitle + " [geändert]"_cp);
            setStateItem(picture::kUndo, undo, "Alle Änderungen zurücknehmen"_cp);
            save->Enable();
            editingSteps();
            break;
        case change_state::kNewRecord: {
            bool empty;
            {
                AreaBracket area(dbSelect());
                empty = ISDBFEMPTY();
            }
            // The save button is still enabled at the first report after the window opened and after
            // an undo back to the empty new record: no defaults then.
            if (!save->isEnabled() && !empty)
                newRecordDefaults();
            setTitle(settings_.baseTitle + " [neu]");
            vkDialog::SetFocus(GetFirstEditCtrl());
            setStateItem(picture::kUndo, undo, "Anfügemodus abbrechen"_cp);
            save->Disable();
            editingSteps();
            break;
        }
        case change_state::kNewRecordEdited:
            setTitle(settings_.baseTitle + " [neu geändert]"_cp);
            setStateItem(picture::kUndo, undo, "Alle Änderungen zurücknehmen"_cp);
            save->Enable();
            newRecordEdited();
            editingSteps();
            break;
        default:
            break;
    }
    stateSteps(nState);
    if (auto bar = std::dynamic_pointer_cast<vkToolBar>(Toolbar()))
        bar->Refresh();
}

}  // namespace vorovoz
