// The locked part of a save, for one record form or for several saved as one: lock, append under
// the file lock, check the read buffer again, write, commit, unlock, and give back what it took.

#include <memory>

#include "library/data/area_bracket.h"
#include "library/data/field_write_watch.h"
#include "library/data/lock_wait_watch.h"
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
    uint32_t record = 0;    // for a form saving into its own record: that record, once settled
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

// One run of the locked part over the forms of a save, phase by phase; each phase answers whether
// the save goes on.
struct RecordCycle::SaveRun {
    std::vector<Share>& shares;
    Renew renew;
    std::vector<Hold> holds;
    Saved saved;
    // The field write the engine refused, told to the user once everything is given back.
    std::optional<host::Error> refusal;

    RecordCycle& cycle(std::size_t i) { return shares[i].cycle; }
    int areaOf(std::size_t i) { return cycle(i).navigator_.nDbSelect; }
    // Selects the form's work area and, for a form saving into its own record, puts the pointer
    // back on that record: another form of the save may have moved it to its own.
    void enter(std::size_t i);

    bool lockAll();
    bool checkReadBuffers();
    bool appendNewRecords();
    bool writeAll();
    void takeBack();
    void commitAll();
    void resumeAll();
};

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
    SaveRun run{shares, renew, std::vector<Hold>(shares.size()), {}, {}};
    // A commit whose wait for another station's lock ran out fails with nothing written; its form
    // keeps its edits for the next save.
    std::optional<LockWaitWatch> watch(std::in_place);
    // The locks of every form first, the new records last: a refusal then leaves the fewest
    // appended records to take back, and nothing is written before everything is held.
    if (run.lockAll() && run.checkReadBuffers() && run.appendNewRecords() && run.writeAll()) {
        run.commitAll();
        run.resumeAll();
        run.saved.held = true;
        bool ranOut = watch->ranOut();
        watch.reset();
        if (ranOut)
            LockWaitWatch::tell();
        return run.saved;
    }
    run.takeBack();
    run.resumeAll();
    // The user reads the box with every lock given back.
    run.holds.clear();
    bool ranOut = watch->ranOut();
    watch.reset();
    if (run.refusal)
        FieldWriteWatch::tell(*run.refusal);
    else if (ranOut)
        LockWaitWatch::tell();
    return run.saved;
}

void RecordCycle::SaveRun::enter(std::size_t i) {
    int area = areaOf(i);
    if (area <= 0)
        return;
    host::db::select(area);
    host::db::WorkArea& work = host::db::area();
    if (shares[i].ownRecord && holds[i].record != 0 && (work.eof() || work.recno() != holds[i].record)) {
        NotificationBracket quiet;
        work.goTo(holds[i].record);
    }
}

bool RecordCycle::SaveRun::lockAll() {
    for (std::size_t i = 0; i < shares.size(); ++i) {
        if (!shares[i].takesPart)
            continue;
        int area = areaOf(i);
        holds[i].locks = std::make_unique<WriteLocks>(cycle(i).navigator_, area);
        holds[i].locks->related = true;
        if (area > 0) {
            host::db::select(area);
            if (shares[i].ownRecord) {
                NotificationBracket quiet;
                if (!cycle(i).toRecordRead()) {
                    saved.stale = i;
                    return false;
                }
            }
        }
        if (!cycle(i).navigator_.LockDbContainer(true, {}, {}, cycle(i).form_.lAppendMode))
            return false;
        if (area > 0) {
            enter(i);
            holds[i].atEnd = host::db::area().eof();
            if (!holds[i].atEnd && !lockCurrent(holds[i]))
                return false;
            if (!holds[i].atEnd)
                holds[i].record = host::db::area().recno();
        }
    }
    return true;
}

bool RecordCycle::SaveRun::checkReadBuffers() {
    // Another station may have committed while this save waited for a lock: the check before the
    // lock cannot see that, and writing now would store the form's stale copy of the record.
    for (std::size_t i = 0; i < shares.size(); ++i) {
        if (!shares[i].takesPart || areaOf(i) <= 0 || holds[i].atEnd || cycle(i).form_.lAppendMode)
            continue;
        enter(i);
        if (!cycle(i).navigator_.CheckReadBuffer()) {
            saved.stale = i;
            return false;
        }
    }
    return true;
}

bool RecordCycle::SaveRun::appendNewRecords() {
    for (std::size_t i = 0; i < shares.size(); ++i) {
        if (!shares[i].takesPart || !holds[i].atEnd)
            continue;
        RecordCycle& form = cycle(i);
        host::db::select(areaOf(i));
        host::db::WorkArea& work = host::db::area();
        if (shares[i].ownRecord) {
            // The new record of an earlier form on the same area is this form's too; otherwise
            // the form appends its own, wherever another form left the pointer.
            uint32_t earlier = 0;
            for (std::size_t j = 0; j < i && earlier == 0; ++j)
                if (areaOf(j) == areaOf(i))
                    earlier = holds[j].appended;
            NotificationBracket quiet;
            if (earlier != 0)
                work.goTo(earlier);
            else if (!work.eof())
                work.goTo(0);
        }
        bool ok = true;
        if (work.eof()) {
            // Under the file lock the blank record, its fields and its keys gather into one unit
            // written at the commit: appended apart, a station killed before the fields were
            // written would leave a blank record behind. The keys were found free before the lock;
            // only under it can no other station save the same key before this one.
            ok = lockFileForAppend();
            holds[i].locks->file = ok;
            if (ok && !form.appendControlsValid(&saved.failed)) {
                ok = false;
                saved.invalid = i;
            }
            ok = ok && DBRECAPPEND();
            if (ok)
                holds[i].locks->record = holds[i].appended = work.recno();
            form.form_.lAppendMode = true;
        } else {
            // A second form on the record just appended for an earlier one writes into it.
            ok = lockCurrent(holds[i]);
            form.form_.lAppendMode = false;
        }
        if (!ok)
            return false;
        holds[i].record = work.recno();
    }
    return true;
}

bool RecordCycle::SaveRun::writeAll() {
    // Written only when every field took its value: the first refused one ends the save with
    // nothing written, so that no record holds part of the user's edits.
    for (std::size_t i = 0; i < shares.size() && !refusal; ++i) {
        RecordCycle& form = cycle(i);
        FieldWriteWatch watch;
        if (shares[i].takesPart) {
            host::Value changed = form.form_.changedControls();
            for (const host::Value& pair : *changed.array()) {
                host::Value control = (*pair.array())[0];
                enter(i);
                if (form.navigator_.bWriteBlock.isBlock())
                    form.navigator_.bWriteBlock.block()(form.self_, control, form.form_.lAppendMode);
                else if (auto* data = dynamic_cast<DataControl*>(control.object().get()))
                    data->getControlData();
                if (watch.refusal()) {
                    saved.failed = control.object();
                    break;
                }
            }
        } else {
            // A form without changes writes no record of its own, new or not.
            form.form_.lAppendMode = false;
        }
        enter(i);
        if (!watch.refusal() && shares[i].afterWrite)
            shares[i].afterWrite(form.form_.lAppendMode);
        if (watch.refusal()) {
            refusal = watch.refusal();
            saved.invalid = i;
        }
    }
    if (!refusal)
        return true;
    for (std::size_t i = 0; i < shares.size(); ++i)
        if (areaOf(i) > 0)
            host::db::area(areaOf(i)).discardChanges();
    return false;
}

void RecordCycle::SaveRun::takeBack() {
    // A refused save leaves no empty record behind that a form would later take for an existing
    // one, and every form of a new record back at the end position, so that its next save appends
    // again instead of writing into the record marked deleted.
    for (std::size_t i = 0; i < shares.size(); ++i) {
        if (holds[i].locks && holds[i].locks->related)
            cycle(i).navigator_.TakeBackAppended();
        if (holds[i].appended == 0)
            continue;
        host::db::select(areaOf(i));
        host::db::WorkArea& work = host::db::area();
        if (work.goTo(holds[i].appended) && work.deleteMark())
            work.commit();
        work.goTo(0);
        cycle(i).form_.lAppendMode = true;
    }
}

void RecordCycle::SaveRun::commitAll() {
    saved.written = true;
    saved.committed.assign(shares.size(), true);
    for (std::size_t i = 0; i < shares.size(); ++i) {
        int area = areaOf(i);
        if (!shares[i].takesPart || area <= 0)
            continue;
        RecordCycle& form = cycle(i);
        WriteLocks& locks = *holds[i].locks;
        enter(i);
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
                form.form_.lAppendMode = true;
            }
            continue;
        }
        // The next save compares against what was just written, not against the record as it was
        // first read: otherwise it would be taken for another user's change. With notifications
        // on, the move reads the stored record into every client again.
        if (renew == Renew::byNotification)
            work.skip(0);
        else
            form.navigator_.SetReadBuffer();
        if (form.form_.lAppendMode) {
            form.form_.enableAppendControls(false);
            form.form_.lAppendMode = false;
        }
    }
}

void RecordCycle::SaveRun::resumeAll() {
    for (Share& share : shares)
        if (share.quiet)
            share.quiet->reset();
}
