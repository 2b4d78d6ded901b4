#include "program/masterdata/supplier_window.h"

#include "library/application/message_boxes.h"
#include "library/application/vkConfirmBox.h"
#include "library/data/area_bracket.h"
#include "library/data/record_functions.h"
#include "platform/core/literal.h"
#include "platform/db/database.h"
#include "program/forms/layout_rows.h"
#include "program/masterdata/cascade_delete.h"
#include "program/masterdata/key_entry.h"
#include "program/services/action_registry.h"
#include "program/services/pictures.h"
#include "program/services/record_window_functions.h"

namespace vorovoz {

using namespace rows;

const LayoutTable& supplierLayout() {
    static const LayoutTable kLayout{
        "_LIEF",
        {510, 176},
        {458, 392},
        {
            frame("Static1", {12, 288}, {420, 60}, "Lieferantenkennung"),
            frame("Static2", {12, 60}, {420, 216}, "Lieferantendaten"),
            label("Static3", {24, 300}, {72, 24}, "Kurzname:"),
            systemColour(entry("Liefname", {108, 300}, {312, 24}, "LIEFNAME", 10)),
            label("Static4", {24, 228}, {72, 24}, "Name:"),
            systemColour(entry("Name1", {108, 228}, {312, 24}, "NAME1", 30)),
            systemColour(entry("Name2", {108, 192}, {312, 24}, "NAME2", 30)),
            label("Static5", {24, 156}, {72, 24}, "S&trasse Nr. :"),
            systemColour(entry("Strasse", {108, 156}, {312, 24}, "STRASSE", 30)),
            label("Static6", {24, 120}, {60, 24}, "Land / Plz:"),
            [] {
                ControlRow row = systemColour(entry("Lkz", {108, 120}, {36, 24}, "LKZ", 3));
                row.clipSiblings = false;
                return row;
            }(),
            systemColour(entry("Plz", {156, 120}, {48, 24}, "PLZ", 5)),
            label("Static7", {24, 84}, {48, 24}, "Ort:"),
            systemColour(entry("Ort", {108, 84}, {312, 24}, "ORT", 20)),
            button("PBSave", {36, 12}, {100, 25}, "&Sichern"),
            button("PBCancel", {144, 12}, {100, 25}, "A&bbrechen"),
        },
    };
    return kLayout;
}

const RecordWindowSettings& LIEF::settings() {
    static const RecordWindowSettings kSettings{
        supplierLayout(), "LIEF", "Lieferanten", picture::kSupplierWindow, "LIEF.DBF", false,
    };
    return kSettings;
}

LIEF::LIEF(const DialogArgs& args) : RecordWindow(settings(), args) {}

void LIEF::configureFields() {
    makeKeyEntry(*this, "Liefname", 10);
    sle("Plz")->Picture("99999");
}

void LIEF::newRecordDefaults() {
    sle("Lkz")->SetData(host::Value("D"));
}

void LIEF::LiefDel() {
    if (VKCONFIRMBOX({}, "Lieferant mit Zuordnungen in Lieferantengruppen wirklich löschen?"_cp, "Löschen"_cp,
                     4, 32) != 6)
        return;
    // The window's own table, whichever area another window or a lookup left selected.
    const int own = dbSelect();
    AreaBracket selection(own);
    host::db::WorkArea& supplier = host::db::area(own);
    if (!supplier.lockRecord()) {
        ERRORBOX("Kann Satzsperre nicht durchführen!"_cp, "Satzsperre");
        return;
    }
    // The question waited for the user: the record at the number is looked at again.
    if (!DeleteCheck::passes()) {
        supplier.unlockAll();
        return;
    }
    // Deleted at another station meanwhile, whose delete took its rows: rows of its short name now
    // belong to a supplier of that name entered since, and stay. The supplier is gone as asked.
    if (supplier.isDeleted()) {
        supplier.unlockAll();
        showNeighbour(supplier);
        return;
    }
    const host::Value name = supplier.fieldGet("LIEFNAME");
    // Order 1 of the membership area is LGRP22.NTX, keyed by the supplier's short name.
    int members = openLookupTable("LIEFGRP2.DBF", {"LGRP22.NTX", "LGRP21.NTX"}, OpenFailure::toldByTheOperation);
    if (members == 0) {
        // The user has been told that the table could not be opened: nothing is deleted.
        host::db::select(own);
        supplier.unlockAll();
        return;
    }
    bool failed = !deleteMatchingRows(host::db::area(members), name, "LIEFNAME", name);
    host::db::close(members);
    host::db::select(own);
    if (!failed) {
        supplier.deleteMark();
        // Written for every station before the lock goes; whatever fails after it (the move to the
        // neighbour) undoes none of it.
        if (supplier.commit())
            if (FileOperation* operation = FileOperation::current())
                operation->done("Der Lieferant wurde gelöscht."_cp);
    }
    supplier.unlockAll();
    if (!failed)
        showNeighbour(supplier);
    // An error of a file stopped it: the error handler said so.
    if (failed && !FileOperation::metError())
        ERRORBOX("Kann Satzsperre nicht durchführen!"_cp, "Satzsperre");
}

void LIEFDLG(const host::Value& nDlgMode) {
    openRecordWindow([](const DialogArgs& args) { return newRecordWindow<LIEF>(args); },
                     supplierSearchDefinitions(), nDlgMode);
}

namespace {
const ActionRegistration kOpener{"LIEFDLG", host::Block([](const host::Args& a) {
                                     LIEFDLG(host::arg(a, 0));
                                     return host::Value();
                                 })};
}  // namespace

}  // namespace vorovoz
