#include "program/masterdata/user_window.h"

#include "library/dialogs/form_state.h"
#include "program/forms/layout_rows.h"
#include "program/masterdata/key_entry.h"
#include "program/services/action_registry.h"
#include "program/services/pictures.h"

namespace vorovoz {

using namespace rows;

const LayoutTable& userLayout() {
    static const LayoutTable kLayout{
        "_USER",
        {544, 208},
        {451, 351},
        {
            frame("Static1", {12, 252}, {420, 60}, "Userkennung"),
            frame("Static2", {12, 60}, {420, 180}, "Userdaten"),
            label("Static3", {24, 264}, {36, 24}, "Name:"),
            entry("Name", {84, 264}, {336, 24}, "NAME", 20),
            label("Static4", {24, 192}, {48, 24}, "Anrede:"),
            dropDownList("cbAnrede", {84, 156}, {60, 60}),
            label("Static5", {24, 156}, {48, 24}, "Telefon:"),
            entry("Telefon", {84, 156}, {336, 24}, "TELEFON", 20),
            label("Static6", {24, 120}, {48, 24}, "Telefax:"),
            entry("Telefax", {84, 120}, {336, 24}, "TELEFAX", 20),
            label("Static7", {24, 84}, {36, 24}, "eMail:"),
            entry("Email", {84, 84}, {336, 24}, "EMAIL", 30),
            button("PBSave", {36, 12}, {100, 25}, "&Sichern"),
            button("PBCancel", {144, 12}, {100, 25}, "A&bbrechen"),
        },
    };
    return kLayout;
}

const RecordWindowSettings& USER::settings() {
    static const RecordWindowSettings kSettings{userLayout(),         "USER",     "User",
                                                picture::kUserWindow, "USER.DBF", false};
    return kSettings;
}

host::ArrayRef USER::searchDefinitions() {
    return host::Value::array({searchRow("Name", 1, {"NAME", "TELEFON", "TELEFAX", "EMAIL"}, "Name suchen")})
        .array();
}

USER::USER(const DialogArgs& args) : RecordWindow(settings(), args) {}

void USER::configureFields() {
    auto salutation = combo("cbAnrede");
    salutation->AddItem(host::Value::array({"Herr", "Frau"}));
    salutation->dataLink(fieldBinding("ANREDE", [this] { return dbSelect(); }));
    makeKeyEntry(*this, "Name", 20);
}

void USER::newRecordEdited() {
    // A text no item has: the list keeps its selection and the box no longer counts it as the
    // value read, so saving writes the salutation shown. The box shows the salutation again, not
    // the mark: the first edit may be the very choice of it.
    auto salutation = combo("cbAnrede");
    int chosen = salutation->GetSelected();
    // With none chosen the mark would stand in the box as the salutation, and none would be saved.
    if (chosen == 0)
        return;
    salutation->SetData(host::Value("x"));
    salutation->SelectItem(chosen);
}

void USER::stateSteps(int nState) {
    // The box shows no salutation for the new record's empty field. A new user gets "Herr" as a
    // choice, shown and saved, as one the user marked; a user read with no salutation keeps none.
    auto salutation = combo("cbAnrede");
    if (nState == change_state::kNewRecord && salutation->GetSelected() == 0)
        salutation->SelectItem(1);
}

void USERDLG(const host::Value& nDlgMode) {
    openRecordWindow([](const DialogArgs& args) { return newRecordWindow<USER>(args); },
                     USER::searchDefinitions(), nDlgMode);
}

namespace {
const ActionRegistration kOpener{"USERDLG", host::Block([](const host::Args& a) {
                                     USERDLG(host::arg(a, 0));
                                     return host::Value();
                                 })};
}  // namespace

}  // namespace vorovoz
