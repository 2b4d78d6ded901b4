// The locked part of a save, for one record form or for several saved as one: lock, append under
// the file lock, check the read buffer again, write, commit, unlock, and give back what it took.

#include <memory>

#include "library/data/area_bracket.h"
#include "library/data/field_write_watch.h"
#include "library/data/record_cycle.h"
#include "library/data/record_functions.h"
#include "library/data/write_locks.h"
#include "library/dialogs/edit_protocol.h"
#include "platform/db/database.h"

namespace {

// What the save holds for one form.
struct Hold {
    std::unique_ptr<WriteLocks> locks;
    bool atEnd = false;     // the form stood on the new-record position when its locks were taken
    uint32_t appended = 0;  // the record this save appended for the form, while it is not stored
};

// Locks the current record of the selected area unless this station holds it already (an earlier
// form of this save on the same record, or the program itself), so that only this save's own lock
// is given back.
bool lockCurrent(Hold& hold) {
    host::db::WorkArea& area = host::db::area();
    uint32_t recno = area.recno();
    bool heldBefore = area.isLocked(recno);
    if (!DBRECLOCK({}, 10, false))
        return false;
    if (!heldBefore)
        hold.locks->record = recno;
    return true;
}

}  // namespace

bool RecordCycle::appendControlsValid(host::ObjectRef* failed) {
    host::Array pairs;
    for (const host::Value& control : *form_.aAppendControls)
        pairs.push_back(host::Value::array({control}));
    return form_.validateControls(failed, host::Value::array(std::move(pairs)));
}

RecordCycle::Saved RecordCycle::saveLocked(std::optional<NotificationBracket>& quiet,
                                           const host::Value& bAfterWrite, Renew renew) {
    std::vector<Share> shares{{*this, true, &quiet, [this, &bAfterWrite](bool appendMode) {
                                   if (bAfterWrite.isBlock())
                                       bAfterWrite.block()(self_, appendMode);
                               }}};
    return saveLocked(shares, renew);
}

RecordCycle::Saved RecordCycle::saveLocked(std::vector<Share>& shares, Renew renew) {
    SelectionKeeper selection;
    std::vector<Hold> holds(shares.size());
    Saved saved;
    auto areaOf = [&](std::size_t i) { return shares[i].cycle.navigator_.nDbSelect; };
    auto resumeAll = [&] {
        for (Share& share : shares)
            if (share.quiet)
                share.quiet->reset();
    };

    // The locks of every form first, the new records last: a refusal then leaves the fewest
    // appended records to take back, and nothing is written before everything is held.
    bool ok = true;
    for (std::size_t i = 0; ok && i < shares.size(); ++i) {
        if (!shares[i].takesPart)
            continue;
        RecordCycle& cycle = shares[i].cycle;
        int area = areaOf(i);
        holds[i].locks = std::make_unique<WriteLocks>(cycle.navigator_, area);
        holds[i].locks->related = true;
        if (area > 0)
            host::db::select(area);
        ok = cycle.navigator_.LockDbContainer(true, {}, {}, cycle.form_.lAppendMode);
        if (ok && area > 0) {
            holds[i].atEnd = host::db::area().eof();
            if (!holds[i].atEnd)
                ok = lockCurrent(holds[i]);
        }
    }
    // Another station may have committed while this save waited for a lock: the check before the
    // lock cannot see that, and writing now would store the form's stale copy of the record.
    for (std::size_t i = 0; ok && i < shares.size(); ++i) {
        RecordCycle& cycle = shares[i].cycle;
        if (!shares[i].takesPart || areaOf(i) <= 0 || holds[i].atEnd || cycle.form_.lAppendMode)
            continue;
        host::db::select(areaOf(i));
        if (!cycle.navigator_.CheckReadBuffer()) {
            ok = false;
            saved.stale = i;
        }
    }
    for (std::size_t i = 0; ok && i < shares.size(); ++i) {
        if (!shares[i].takesPart || !holds[i].atEnd)
            continue;
        RecordCycle& cycle = shares[i].cycle;
        host::db::select(areaOf(i));
        host::db::WorkArea& work = host::db::area();
        if (work.eof()) {
            // Under the file lock the blank record, its fields and its keys gather into one unit
            // written at the commit: appended apart, a station killed before the fields were
            // written would leave a blank record behind. The keys were found free before the lock;
            // only under it can no other station save the same key before this one.
            ok = lockFileForAppend();
            holds[i].locks->file = ok;
            if (ok && !cycle.appendControlsValid(&saved.failed)) {
                ok = false;
                saved.invalid = i;
            }
            ok = ok && DBRECAPPEND();
            if (ok)
                holds[i].locks->record = holds[i].appended = work.recno();
            cycle.form_.lAppendMode = true;
        } else {
            // A second form on the record just appended for an earlier one writes into it.
            ok = lockCurrent(holds[i]);
            cycle.form_.lAppendMode = false;
        }
    }
    // Written only when every field took its value: the first refused one ends the save with
    // nothing written, so that no record holds part of the user's edits.
    std::optional<host::Error> refusal;
    for (std::size_t i = 0; ok && i < shares.size(); ++i) {
        RecordCycle& cycle = shares[i].cycle;
        int area = areaOf(i);
        FieldWriteWatch watch;
        if (shares[i].takesPart) {
            host::Value changed = cycle.form_.changedControls();
            for (const host::Value& pair : *changed.array()) {
                host::Value control = (*pair.array())[0];
                if (area > 0)
                    host::db::select(area);
                if (cycle.navigator_.bWriteBlock.isBlock())
                    cycle.navigator_.bWriteBlock.block()(cycle.self_, control, cycle.form_.lAppendMode);
                else if (auto* data = dynamic_cast<DataControl*>(control.object().get()))
                    data->getControlData();
                if (watch.refusal()) {
                    saved.failed = control.object();
                    break;
                }
            }
        } else {
            // A form without changes writes no record of its own, new or not.
            cycle.form_.lAppendMode = false;
        }
        if (area > 0)
            host::db::select(area);
        if (!watch.refusal() && shares[i].afterWrite)
            shares[i].afterWrite(cycle.form_.lAppendMode);
        if (watch.refusal()) {
            refusal = watch.refusal();
            saved.invalid = i;
            ok = false;
        }
    }
    if (refusal) {
        for (std::size_t i = 0; i < shares.size(); ++i)
            if (areaOf(i) > 0)
                host::db::area(areaOf(i)).discardChanges();
    }
    if (!ok) {
        // A refused save leaves no empty record behind that a form would later take for an
        // existing one, and every form of a new record back at the end position, so that its
        // next save appends again instead of writing into the record marked deleted.
        for (std::size_t i = 0; i < shares.size(); ++i) {
            if (holds[i].appended == 0)
                continue;
            host::db::select(areaOf(i));
            host::db::WorkArea& work = host::db::area();
            if (work.goTo(holds[i].appended) && work.deleteMark())
                work.commit();
            work.goTo(0);
            shares[i].cycle.form_.lAppendMode = true;
        }
        resumeAll();
        if (refusal) {
            // The user reads the box with every lock given back.
            holds.clear();
            FieldWriteWatch::tell(*refusal);
        }
        return saved;
    }

    saved.written = true;
    saved.committed.assign(shares.size(), true);
    for (std::size_t i = 0; i < shares.size(); ++i) {
        int area = areaOf(i);
        if (!shares[i].takesPart || area <= 0)
            continue;
        RecordCycle& cycle = shares[i].cycle;
        WriteLocks& locks = *holds[i].locks;
        host::db::select(area);
        if (renew == Renew::readBuffer && shares[i].quiet)
            shares[i].quiet->reset();
        host::db::WorkArea& work = host::db::area();
        // The data reaches the disk before the lock goes: another station that locks the record the
        // moment it is free must read the new values, not the old ones.
        bool committed = work.commit();
        if (locks.record != 0)
            work.unlockRecord(locks.record);
        locks.record = 0;
        if (locks.file) {
            work.unlockAll();
            locks.file = false;
        }
        if (shares[i].quiet)
            shares[i].quiet->reset();
        saved.written = saved.written && committed;
        saved.committed[i] = committed;
        if (!committed) {
            // The form keeps its edits for the next save; a new record the failed commit took back
            // is new again.
            if (holds[i].appended != 0 && !work.eof() && work.recno() > work.lastRec()) {
                work.goTo(0);
                cycle.form_.lAppendMode = true;
            }
            continue;
        }
        // The next save compares against what was just written, not against the record as it was
        // first read: otherwise it would be taken for another user's change. With notifications
        // on, the move reads the stored record into every client again.
        if (renew == Renew::byNotification)
            work.skip(0);
        else
            cycle.navigator_.SetReadBuffer();
        if (cycle.form_.lAppendMode) {
            cycle.form_.enableAppendControls(false);
            cycle.form_.lAppendMode = false;
        }
    }
    resumeAll();
    saved.held = true;
    return saved;
}
