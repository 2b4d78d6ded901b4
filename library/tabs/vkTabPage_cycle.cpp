// The page's record cycle: reading its record into the edit controls, writing the changed ones
// back under the record's lock, starting a new record, deleting and undoing.

#include "library/data/record_cycle.h"
#include "library/tabs/vkTabControl.h"
#include "library/tabs/vkTabDrawArea.h"
#include "library/tabs/vkTabPage.h"

namespace {

bool flag(const host::Value& v) {
    return v.isLogical() && v.logical();
}

bool hasChanges(vkTabPage& page) {
    return !page.GetChangedCtrl().array()->empty();
}

}  // namespace

void vkTabPage::reportReadState(int nState) {
    if (auto control = TabControl()) {
        for (const host::Value& slot : *control->TabPages().array()) {
            auto other = slot.objectAs<vkTabPage>();
            if (other && other.get() != this && hasChanges(*other))
                return;
        }
    }
    SetChangeState(host::Value(nState));
}

void vkTabPage::ReadData(const host::Value& aControlsArg, const host::Value& lRefresh) {
    RecordCycle cycle(*this, *this, host::Value(shared_from_this()));
    int state = cycle.read(flag(lRefresh), lBuild, RecordCycle::Browse::refresh, aControlsArg);
    if (lBuild)
        reportReadState(state);
}

bool vkTabPage::WriteData(const host::Value& lValidateArg, const host::Value&, const host::Value&,
                          const host::Value& bAfterWrite) {
    bool lValidate = !lValidateArg.isLogical() || lValidateArg.logical();
    RecordCycle cycle(*this, *this, host::Value(shared_from_this()));
    RecordCycle::Outcome outcome =
        cycle.save(lValidate, bAfterWrite, RecordCycle::Renew::readBuffer,
                   {[this](host::ObjectRef* failed) { return ValidateAll(failed); }, [this] { ReadData(); },
                    [this](const host::ObjectRef& failed) { SetFocus(host::Value(failed)); }});
    return cycle.answerSave(
        outcome, [this] { SetFocus(); }, [this](int nState) { reportReadState(nState); });
}

bool vkTabPage::AppendData(const host::Value& lAsk) {
    if (nDbSelect <= 0 || lAppendMode)
        return false;
    RecordCycle cycle(*this, *this, host::Value(shared_from_this()));
    if (!cycle.mayAppend(lAsk, host::Value(std::static_pointer_cast<host::Object>(drawingArea()))))
        return false;
    cycle.startNewRecord([this] { ReadData(); });
    SetFocus(host::Value(1));
    // Only a page that reached the new-record position has a new record to announce: a failed move
    // or an append callable that stayed on a record leaves the record read above.
    if (lAppendMode)
        reportReadState(change_state::kNewRecord);
    return true;
}

bool vkTabPage::DeleteData(const host::Value& lAsk, const host::Value& nWait) {
    if (nDbSelect <= 0)
        return false;
    RecordCycle cycle(*this, *this, host::Value(shared_from_this()));
    bool result = cycle.deleteRecord(lAsk, nWait, [this] { ReadData(); });
    SetFocus(host::Value(1));
    return result;
}

void vkTabPage::UndoAll() {
    // Whether this page's new record was edited is the page's own matter: the holder's state also
    // moves with the edits of the other pages.
    if (lAppendMode && !hasChanges(*this)) {
        lAppendMode = false;
        vkNavigateDB::Goto(host::Value(nPreviousRec));
    }
    ReadData();
}
