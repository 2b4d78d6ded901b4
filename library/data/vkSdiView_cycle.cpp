// The data view's validation, change state and record cycle.

#include <memory>

#include "library/base/messages.h"
#include "library/data/area_bracket.h"
#include "library/data/data_messages.h"
#include "library/data/notification_bracket.h"
#include "library/data/record_functions.h"
#include "library/data/vkSdiView.h"
#include "library/data/write_locks.h"
#include "library/dialogs/edit_protocol.h"
#include "library/dialogs/window_access.h"
#include "platform/db/database.h"
#include "platform/gui/data_binding.h"

namespace {

bool hasCallableLink(const host::ObjectRef& control) {
    auto* binding = dynamic_cast<host::DataBinding*>(control.get());
    return binding != nullptr && bool(binding->dataLink());
}

}  // namespace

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
    AreaBracket area(nDbSelect);
    if (nDbSelect > 0) {
        if (lRefresh && !(host::db::area().eof() && lAppendMode)) {
            // This operation's own move: the view reads its controls below.
            NotificationBracket quiet(nDbSelect);
            vkNavigateDB::Skip(0);
        }
        SetReadBuffer();
    }
    // A copy: a read callable may change the registry.
    for (const EditPair& pair : std::vector<EditPair>(aEditControls)) {
        const host::ObjectRef& control = pair.control;
        if (!control || isA(control, "HostTreeView"))
            continue;
        if (isHostBrowse(control))
            ::sendMessage(host::Value(control), "refreshAll");
        else if (bReadBlock.isBlock())
            bReadBlock.block()(host::Value(shared_from_this()), host::Value(control));
        else if (hasCallableLink(control) || ::hasMessage(host::Value(control), "SetData"))
            ::sendMessage(host::Value(control), "SetData");
        if (!lBuild && ::hasMessage(host::Value(control), "SetRequiredFrame"))
            ::sendMessage(host::Value(control), "SetRequiredFrame");
    }
    int state = change_state::kUnchanged;
    if (lDlgReadOnly) {
        sendAll("Disable");
        state = change_state::kReadOnly;
    } else if (nDbSelect > 0 && host::db::area().eof()) {
        lAppendMode = true;
        sendAppendControls("Enable");
        state = change_state::kNewRecord;
    } else if (nDbSelect > 0) {
        lAppendMode = false;
        sendAppendControls("Disable");
    }
    area.restore();
    nReadState = state;
    if (lBuild)
        SetChangeState(state);
    return *this;
}

bool vkSdiView::AppendData(const host::Value& lAsk) {
    if (nDbSelect <= 0 || lAppendMode)
        return false;
    if (lDlgReadOnly) {
        sendAll("Disable");
        SetChangeState(change_state::kReadOnly);
        // Nothing was started: a caller must not take the refusal for a new record.
        return false;
    }
    if (lAsk.isLogical() && lAsk.logical() &&
        DataConfirmBox(host::Value(shared_from_this()), GETRESMSG(3).text(), GETRESMSG(4).text(),
                       data_box::kStyleYesNo, data_box::kIconQuestion) == data_box::kNo)
        return false;
    {
        AreaBracket area(nDbSelect);
        int start = int(host::db::area().recno());
        NotificationBracket quiet(nDbSelect);
        lAppendMode = true;
        if (bAppendBlock.isBlock()) {
            bAppendBlock.block()(host::Value(shared_from_this()));
            SetPreviousRec(start);
        } else if (!vkNavigateDB::Append()) {
            lAppendMode = false;
        }
        quiet.resume();
        ReadData();
    }
    SetFocus(1);
    SetChangeState(change_state::kNewRecord);
    return true;
}

bool vkSdiView::DeleteData(const host::Value& lAsk, const host::Value& nWait) {
    if (nDbSelect <= 0)
        return false;
    if (lDlgReadOnly) {
        sendAll("Disable");
        SetChangeState(change_state::kReadOnly);
        // Nothing was deleted: callers that go on to delete dependent records must not be told so.
        return false;
    }
    bool result = false;
    {
        AreaBracket area(nDbSelect);
        NotificationBracket quiet(nDbSelect);
        if (bDeleteBlock.isBlock()) {
            host::Value answer = bDeleteBlock.block()(host::Value(shared_from_this()));
            result = answer.isLogical() ? answer.logical() : true;
        } else {
            host::Value neighbour = 0;
            result = DBRECDELETEEX(neighbour, lAsk, nWait);
            if (result) {
                vkNavigateDB::Goto(neighbour.isNumber() ? neighbour : host::Value(0));
                ReadData();
            }
        }
    }
    SetFocus(1);
    return result;
}

bool vkSdiView::WriteData(const host::Value& lValidateArg, const host::Value&, const host::Value&) {
    bool lValidate = lValidateArg.isLogical() ? lValidateArg.logical() : true;
    if (aEditControls.empty())
        return true;
    bool bound = nDbSelect > 0;
    AreaBracket area(nDbSelect);
    std::unique_ptr<NotificationBracket> quiet;
    if (bound) {
        quiet = std::make_unique<NotificationBracket>(nDbSelect);
        if (host::db::area().eof())
            lAppendMode = true;
        if (!lAppendMode && !CheckReadBuffer()) {
            quiet.reset();
            area.restore();
            ReadData();
            return false;
        }
    }
    if (lValidate) {
        host::ObjectRef failed;
        if (!ValidateAll(&failed)) {
            quiet.reset();
            area.restore();
            if (failed)
                SetFocus(host::Value(failed));
            return false;
        }
    }

    // Whatever happens from here on, no lock of this operation may outlive it.
    WriteLocks locks(*this, nDbSelect);
    locks.related = true;

    bool result = LockDbContainer(true, {}, {}, lAppendMode);
    if (result && bound) {
        if (host::db::area().eof())
            result = DBRECAPPEND();
        else
            result = DBRECLOCK({}, 10, false);
        if (result)
            locks.record = host::db::area().recno();
    }
    // Another station may have committed while this save waited for the lock: the check before
    // the lock cannot see that, and writing now would store this view's stale copy of the record.
    bool stale = result && bound && !lAppendMode && !CheckReadBuffer();
    if (stale) {
        result = false;
        host::db::area().unlockRecord(locks.record);
        locks.record = 0;
    }
    if (result) {
        host::Value changed = GetChangedCtrl();
        for (const host::Value& pair : *changed.array()) {
            host::Value control = (*pair.array())[0];
            if (bWriteBlock.isBlock())
                bWriteBlock.block()(host::Value(shared_from_this()), control, lAppendMode);
            else
                ::sendMessage(control, "GetData");
        }
        if (bound) {
            quiet.reset();
            host::db::WorkArea& work = host::db::area();
            // The data reaches the disk before the lock goes, so that a station that locks the
            // record the moment it is free reads the new values.
            result = work.commit();
            work.unlockRecord(locks.record);
            locks.record = 0;
            if (result) {
                // The next save compares against what was just written, not against the record as
                // it was first read: otherwise it would be taken for another user's change.
                SetReadBuffer();
                if (lAppendMode) {
                    sendAppendControls("Disable");
                    lAppendMode = false;
                }
            }
        }
    }
    quiet.reset();
    locks.related = false;
    UnlockDbContainer(true);
    area.restore();
    if (stale) {
        ReadData();
        return false;
    }
    if (result)
        SetChangeState(change_state::kUnchanged);
    SetFocus();
    return result;
}

vkSdiView& vkSdiView::UndoAll() {
    lUndo = true;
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
    if (bound > 0)
        host::db::area(bound).registerClient(client());
    return nDbSelect;
}
