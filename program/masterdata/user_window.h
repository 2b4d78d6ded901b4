#pragma once
// The user window USER: a record window on USER.DBF (layout _USER) for the clerks who handle
// requests: a required, unique name editable only in a new user, and the salutation chosen from
// "Herr" and "Frau". Opened by USERDLG (registered as an action).

#include "program/forms/record_window.h"

namespace vorovoz {

class USER : public RecordWindow {
public:
    explicit USER(const DialogArgs& args);

    static const RecordWindowSettings& settings();
    // The one row of aSuchen.
    static host::ArrayRef searchDefinitions();

protected:
    void configureFields() override;
    // A new user's salutation counts as changed from the first edit on, so the shown one is saved.
    void newRecordEdited() override;
    // A new user starts with the first salutation chosen.
    void stateSteps(int nState) override;
};

// _USER: the user form.
const LayoutTable& userLayout();

// Opens a user window: 2 modal, 0 read-only, anything else an editable child window.
void USERDLG(const host::Value& nDlgMode = {});

}  // namespace vorovoz
