#include "library/data/record_cycle.h"

#include "library/base/messages.h"
#include "library/data/area_bracket.h"
#include "library/data/data_messages.h"
#include "library/data/record_functions.h"
#include "library/data/write_locks.h"
#include "library/dialogs/edit_protocol.h"
#include "library/dialogs/window_access.h"
#include "platform/db/database.h"
#include "platform/gui/data_binding.h"

int RecordCycle::read(bool reposition, bool built, Browse browse, const host::Value& only) {
    int area = navigator_.nDbSelect;
    AreaBracket bracket(area);
    if (area > 0) {
        if (reposition && !(host::db::area().eof() && form_.lAppendMode)) {
            // The re-read is this operation's own move: the form reads its controls below, and
            // letting the notification in would read them twice and report the state twice.
            NotificationBracket quiet(area);
            navigator_.vkNavigateDB::Skip(0);
        }
        navigator_.SetReadBuffer();
    }
    // A copy: a read callable may change the registry.
    std::vector<host::ObjectRef> controls;
    if (only.isArray()) {
        for (const host::Value& control : *only.array())
            if (control.isObject())
                controls.push_back(control.object());
    } else {
        for (const FormState::EditPair& pair : form_.aEditControls)
            controls.push_back(pair.control);
    }
    for (const host::ObjectRef& control : controls) {
        if (!control || isA(control, "HostTreeView"))
            continue;
        bool isBrowse = isHostBrowse(control);
        if (isBrowse && browse == Browse::skip)
            continue;
        auto* data = dynamic_cast<DataControl*>(control.get());
        if (isBrowse) {
            if (auto* list = dynamic_cast<RecordList*>(control.get()))
                list->RefreshAll();
        } else if (navigator_.bReadBlock.isBlock()) {
            navigator_.bReadBlock.block()(self_, host::Value(control));
        } else if (data) {
            data->setControlData();
        }
        if (auto* required = dynamic_cast<Requirable*>(control.get()); required && !built)
            required->SetRequiredFrame();
    }
    int state = change_state::kUnchanged;
    if (form_.lDlgReadOnly) {
        form_.enableAll(false);
        state = change_state::kReadOnly;
    } else if (area > 0 && host::db::area().eof()) {
        form_.lAppendMode = true;
        form_.enableAppendControls(true);
        state = change_state::kNewRecord;
    } else if (area > 0) {
        form_.lAppendMode = false;
        form_.enableAppendControls(false);
    }
    return state;
}

void RecordCycle::returnToRecordShown() {
    // Something beside the form may have moved the pointer of its work area since the form read
    // its record (a browse on the same area, which a form that follows no notification does not
    // see): the edits belong to the record the form shows, never to the one the pointer now stands
    // on. A form that follows every move sees a quiet one only from its own program, which has
    // put the pointer where the record it shows now lies.
    host::db::WorkArea& work = host::db::area();
    if (!form_.lAppendMode && navigator_.nReadRecno != 0 && work.recno() != navigator_.nReadRecno)
        work.goTo(navigator_.nReadRecno);
}

bool RecordCycle::toRecordRead() {
    host::db::WorkArea& work = host::db::area();
    if (form_.lAppendMode)
        return work.eof() || work.goTo(0);
    uint32_t read = navigator_.nReadRecno;
    if (read == 0 || (!work.eof() && work.recno() == read))
        return true;
    return work.goTo(read) && !work.eof() && work.recno() == read;
}

RecordCycle::Outcome RecordCycle::save(bool validate, const host::Value& bAfterWrite, Renew renew,
                                       const SaveSteps& steps) {
    if (form_.aEditControls.empty())
        return Outcome::nothingToWrite;
    int area = navigator_.nDbSelect;
    AreaBracket bracket(area);
    std::optional<NotificationBracket> quiet;
    if (area > 0) {
        quiet.emplace(area);
        if (host::db::area().eof())
            form_.lAppendMode = true;
        if (!form_.lAppendMode && !navigator_.CheckReadBuffer()) {
            quiet.reset();
            bracket.restore();
            if (!navigator_.lIndexesRefused)
                steps.readAgain();
            return Outcome::refused;
        }
    }
    if (validate) {
        host::ObjectRef failed;
        if (!steps.validateAll(&failed)) {
            quiet.reset();
            bracket.restore();
            if (failed)
                steps.focusFailed(failed);
            return Outcome::invalid;
        }
    }
    Saved saved = saveLocked(quiet, bAfterWrite, renew);
    bracket.restore();
    if (saved.stale) {
        if (!navigator_.lIndexesRefused)
            steps.readAgain();
        return Outcome::refused;
    }
    if (saved.invalid) {
        if (saved.failed)
            steps.focusFailed(saved.failed);
        return Outcome::invalid;
    }
    return saved.written ? Outcome::written : Outcome::failed;
}

void RecordCycle::startNewRecord(const std::function<void()>& readAgain) {
    int area = navigator_.nDbSelect;
    AreaBracket bracket(area);
    int start = int(host::db::area().recno());
    NotificationBracket quiet(area);
    form_.lAppendMode = true;
    if (navigator_.bAppendBlock.isBlock()) {
        navigator_.bAppendBlock.block()(self_);
        navigator_.SetPreviousRec(start);
    } else if (!navigator_.vkNavigateDB::Append()) {
        form_.lAppendMode = false;
    }
    quiet.resume();
    readAgain();
}

bool RecordCycle::answerSave(Outcome outcome, const std::function<void()>& refocus,
                             const std::function<void(int)>& reportState) {
    if (outcome == Outcome::nothingToWrite)
        return true;
    if (outcome == Outcome::refused || outcome == Outcome::invalid)
        return false;
    if (outcome == Outcome::written) {
        if (reportState)
            reportState(change_state::kUnchanged);
        else
            form_.SetChangeState(change_state::kUnchanged);
    }
    refocus();
    return outcome == Outcome::written;
}

bool RecordCycle::refuseReadOnly() {
    if (!form_.lDlgReadOnly)
        return false;
    form_.enableAll(false);
    form_.SetChangeState(change_state::kReadOnly);
    return true;
}

bool RecordCycle::mayAppend(const host::Value& lAsk, const host::Value& boxOwner) {
    // Nothing is started: a caller must not take the refusal for a new record.
    if (refuseReadOnly())
        return false;
    return !(lAsk.isLogical() && lAsk.logical() &&
             DataConfirmBox(boxOwner, GETRESMSG(3).text(), GETRESMSG(4).text(), data_box::kStyleYesNo,
                            data_box::kIconQuestion) == data_box::kNo);
}

bool RecordCycle::deleteRecord(const host::Value& lAsk, const host::Value& nWait,
                               const std::function<void()>& readAgain) {
    int area = navigator_.nDbSelect;
    if (area <= 0)
        return false;
    // Nothing is deleted: callers that go on to delete dependent records must not be told so.
    if (refuseReadOnly())
        return false;
    AreaBracket bracket(area);
    NotificationBracket quiet(area);
    if (navigator_.bDeleteBlock.isBlock()) {
        host::Value answer = navigator_.bDeleteBlock.block()(self_);
        return answer.isLogical() ? answer.logical() : true;
    }
    host::Value neighbour;
    bool result = DBRECDELETEEX(neighbour, lAsk, nWait);
    if (result) {
        navigator_.vkNavigateDB::Goto(neighbour.isNumber() ? neighbour : host::Value(0));
        readAgain();
    }
    return result;
}
