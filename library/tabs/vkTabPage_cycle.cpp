// The page's record cycle: reading its record into the edit controls, writing the changed ones
// back under the record's lock, starting a new record, deleting and undoing.

#include <optional>

#include "library/base/messages.h"
#include "library/data/area_bracket.h"
#include "library/data/data_messages.h"
#include "library/data/errors_noted.h"
#include "library/data/notification_bracket.h"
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

void vkTabPage::restorePointer(uint32_t recno, bool keepNewRecord) {
    AreaBracket area(nDbSelect);
    if (recno == 0 && keepNewRecord)
        return;
    moveUnseen(recno);
}

bool vkTabPage::ToRecordRead() {
    RecordCycle cycle(*this, *this, host::Value(shared_from_this()));
    return cycle.toRecordRead();
}

bool vkTabPage::ToRecordReadOrTell() {
    ErrorsNoted errors;
    if (ToRecordRead())
        return true;
    // That record is gone from the table: nobody can tell where the edits belong, so the page keeps
    // them and nothing is written. An engine error told already says why.
    if (!errors.failed())
        DataConfirmBox(host::Value(shared_from_this()), GETRESMSG(22).text(), "Access", data_box::kStyleOk,
                       data_box::kIconExclamation);
    return false;
}

bool vkTabPage::WriteData(const host::Value& lValidateArg, const host::Value&, const host::Value&,
                          const host::Value& bAfterWrite) {
    bool lValidate = !lValidateArg.isLogical() || lValidateArg.logical();
    RecordCycle cycle(*this, *this, host::Value(shared_from_this()));
    // The page follows no move of its work area it did not make itself, and other pages may have
    // read other records of it: the save goes to the record this page shows, and the pointer back
    // to where the program left it afterwards (onto the new record this page stored, where the
    // program had left it at the end position).
    std::optional<uint32_t> before;
    if (nDbSelect > 0 && !aEditControls.empty()) {
        AreaBracket area(nDbSelect);
        before = pointerPlace();
        NotificationBracket quiet;
        if (!ToRecordReadOrTell()) {
            restorePointer(*before, false);
            return false;
        }
    }
    bool wasNew = lAppendMode;
    RecordCycle::Outcome outcome =
        cycle.save(lValidate, bAfterWrite, RecordCycle::Renew::readBuffer,
                   {[this](host::ObjectRef* failed) { return ValidateAll(failed); }, [this] { ReadData(); },
                    [this](const host::ObjectRef& failed) { SetFocus(host::Value(failed)); }});
    // The controls show what was stored and count as unchanged again: left changed, they would keep
    // the page from reading its record when it comes back to the front, and hold the window that
    // holds the page in its edited state once the other pages are saved.
    if (outcome == RecordCycle::Outcome::written)
        ReadData();
    if (before)
        restorePointer(*before, wasNew && outcome == RecordCycle::Outcome::written);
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
