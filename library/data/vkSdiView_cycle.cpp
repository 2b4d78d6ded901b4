// The data view's validation, change state and record cycle.

#include <memory>

#include "library/data/area_bracket.h"
#include "library/data/notification_bracket.h"
#include "library/data/record_cycle.h"
#include "library/data/vkSdiView.h"
#include "platform/db/database.h"

// Each call builds a new object, so whatever must last from one step to the next has to live in
// the view.
RecordCycle vkSdiView::cycle() {
    return RecordCycle(*this, *this, host::Value(shared_from_this()));
}

// The aliasing constructor points at the NotificationClient base but shares the view's own
// ownership count, so no second count could delete the view.
std::shared_ptr<host::db::NotificationClient> vkSdiView::client() {
    return std::shared_ptr<host::db::NotificationClient>(shared_from_this(), this);
}

// --- Validation -------------------------------------------------------------------------------------

bool vkSdiView::ValidateAll(host::ObjectRef* oFailed, const host::Value& aControls) {
    AreaBracket area(nDbSelect);
    return validateControls(oFailed, aControls);
}

host::Value vkSdiView::GetChangedCtrl() {
    AreaBracket area(nDbSelect);
    return changedControls();
}

// --- The record cycle -------------------------------------------------------------------------------

vkSdiView& vkSdiView::ReadData(const host::Value& lRefreshArg) {
    bool lRefresh = lRefreshArg.isLogical() && lRefreshArg.logical();
    nReadState = cycle().read(lRefresh, lBuild, RecordCycle::Browse::refresh);
    if (lBuild)
        SetChangeState(nReadState);
    return *this;
}

bool vkSdiView::AppendData(const host::Value& lAsk) {
    if (nDbSelect <= 0 || lAppendMode)
        return false;
    if (!cycle().mayAppend(lAsk, host::Value(shared_from_this())))
        return false;
    cycle().startNewRecord([this] { ReadData(); });
    // The focus moves before the append mode is tested, so a failed move also ends on the first
    // focus control.
    SetFocus(1);
    // A move to the new-record position that failed left the view on the record it read again, in
    // that record's state (see vkDataDialog::appendData).
    if (!lAppendMode)
        return false;
    SetChangeState(change_state::kNewRecord);
    return true;
}

bool vkSdiView::DeleteData(const host::Value& lAsk, const host::Value& nWait) {
    if (nDbSelect <= 0)
        return false;
    bool result = cycle().deleteRecord(lAsk, nWait, [this] { ReadData(); });
    // A refused deletion moves the focus too; only a read-only view leaves it where it was.
    if (!lDlgReadOnly)
        SetFocus(1);
    return result;
}

bool vkSdiView::WriteData(const host::Value& lValidateArg, const host::Value&, const host::Value&) {
    bool lValidate = lValidateArg.isLogical() ? lValidateArg.logical() : true;
    // Both brackets end with this block, before the save begins. Without a work area or edit
    // controls the step is skipped, yet the save still runs and decides the outcome.
    if (nDbSelect > 0 && !aEditControls.empty()) {
        AreaBracket area(nDbSelect);
        NotificationBracket quiet(nDbSelect);
        cycle().returnToRecordShown();
    }
    RecordCycle::Outcome outcome =
        cycle().save(lValidate, {}, RecordCycle::Renew::readBuffer,
                     {[this](host::ObjectRef* failed) { return ValidateAll(failed); }, [this] { ReadData(); },
                      [this](const host::ObjectRef& failed) { SetFocus(host::Value(failed)); }});
    return cycle().answerSave(outcome, [this] { SetFocus(); });
}

vkSdiView& vkSdiView::UndoAll() {
    lUndo = true;
    // An edited new record (state 4) skips this branch: append mode stays on and the reading below
    // reports 3 again. A second undo then finds 3 and goes back to nPreviousRec.
    if (lAppendMode && nChangeState == change_state::kNewRecord) {
        lAppendMode = false;
        if (nDbSelect > 0) {
            AreaBracket area(nDbSelect);
            NotificationBracket quiet(nDbSelect);
            vkNavigateDB::Goto(nPreviousRec);
        }
    }
    ReadData();
    lUndo = false;
    return *this;
}

int vkSdiView::ConnectDb(const host::Value& xArea) {
    if (xArea.isNil() || nDbSelect > 0)
        return nDbSelect;
    int bound = vkNavigateDB::ConnectDB(xArea);
    // A binding that failed registers nothing, and a later call may try again because nDbSelect is
    // still not positive.
    if (bound > 0)
        host::db::area(bound).registerClient(client());
    return nDbSelect;
}
