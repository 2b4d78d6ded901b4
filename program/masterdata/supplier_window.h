#pragma once
// The supplier window LIEF: a record window on LIEF.DBF (layout _LIEF) whose short name is
// required, unique and editable only in a new supplier, whose postal code takes digits only, and
// whose delete removes the supplier together with its group memberships in LIEFGRP2.DBF, all under
// record locks or not at all. Opened by LIEFDLG (registered as an action).

#include "program/forms/record_window.h"

namespace vorovoz {

class LIEF : public RecordWindow {
public:
    explicit LIEF(const DialogArgs& args);

    static const RecordWindowSettings& settings();

    // Deletes the shown supplier and its memberships after a question; every lock is taken before
    // anything is deleted, and a lock that cannot be had deletes nothing.
    void LiefDel();

protected:
    void configureFields() override;
    void deleteRecord() override { LiefDel(); }
    void newRecordDefaults() override;
};

// _LIEF: the supplier form.
const LayoutTable& supplierLayout();

// Opens a supplier window: 2 modal, 0 read-only, anything else an editable child window.
void LIEFDLG(const host::Value& nDlgMode = {});

}  // namespace vorovoz
