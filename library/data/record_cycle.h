#pragma once
// The steps of the record cycle that the record dialog, the data view and the tab pages take alike:
// reading the record into the edit controls; the save, from the check for another station's change
// and the validation to its locked part (lock or append, check, write, commit, unlock), also for
// the pages of a tab control saved as one, and the answer to its outcome; the refusal of a
// read-only form's new record or delete, the question before a new record, and deleting. Each form
// keeps around them what is its own: when it re-positions, how it renews its read buffer, where the
// focus goes.
//
// A cycle is made for one call and holds references to the form's parts only for that time. GUI
// thread only.

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include "library/data/notification_bracket.h"
#include "library/data/vkNavigateDB.h"
#include "library/dialogs/form_state.h"

class RecordCycle {
public:
    // `form` and `navigator` are the two parts of one object; `self` is that object, handed to the
    // read, write, append and delete callables.
    RecordCycle(FormState& form, vkNavigateDB& navigator, host::Value self)
        : form_(form), navigator_(navigator), self_(std::move(self)) {}

    // What a form does with a browse among its edit controls when it reads.
    enum class Browse { skip, refresh };

    // Reads the current record into the edit controls (a tree view is left out). With `reposition`
    // the record is read again from the table first, unless a new record is being shown. Before the
    // first display (`built` false) the controls also draw their required-value frames. Switches the
    // controls of a read-only form off, and the append-only controls on at the end of the table and
    // off on a record; answers the change state this gives: read-only, new record or unchanged.
    // `only` (an array of controls) reads those instead of all edit controls.
    int read(bool reposition, bool built, Browse browse, const host::Value& only = {});

    // The locked part of a save. REQUIRES: the bound work area selected and, when the form is bound,
    // its notifications held in `quiet`. Locks the related work areas and the record (or appends it
    // at the end of the table), refuses a record another station changed while this save waited for
    // the lock, writes the changed controls (through the write callable when there is one), runs
    // `bAfterWrite` with (form, append mode), commits and unlocks. A record dialog lets the
    // notifications in after the commit and re-reads the stored record through them
    // (`Renew::byNotification`); a view commits with them on and renews its read buffer itself. No
    // lock outlives the call, whatever way it ends.
    enum class Renew { byNotification, readBuffer };
    struct Saved {
        bool written = false;
        // Every lock and new record was had and the controls were written (`written` then tells
        // whether every commit went through).
        bool held = false;
        // Refused: the position of the form whose record another station changed while the save
        // waited for its lock (it must read the record again), or of the form whose new record's
        // key another station saved meanwhile or whose field refused its value (`failed` is its
        // control, which the user must see; a refused field has been named to the user).
        std::optional<std::size_t> stale;
        std::optional<std::size_t> invalid;
        host::ObjectRef failed;
        // Once written: per form, whether its commit went through (a form without changes counts
        // as committed). A form whose commit failed keeps its edits for the next save.
        std::vector<bool> committed;
    };
    Saved saveLocked(std::optional<NotificationBracket>& quiet, const host::Value& bAfterWrite, Renew renew);

    // One form's part in a save of several forms as one (the pages of a tab control): `takesPart`
    // false for a form without changes, which only gets its `afterWrite` call; `quiet` the bracket
    // its caller holds over its bound work area.
    // `ownRecord` for a form that follows no move of its work area it did not make itself: it
    // saves into the record it read (a new record into the one this save appends for it, or for
    // an earlier form on the same area), wherever the area's pointer stands; the pointer is left
    // on the last such record, for the caller to put back.
    struct Share {
        RecordCycle& cycle;
        bool takesPart = true;
        std::optional<NotificationBracket>* quiet = nullptr;
        std::function<void(bool appendMode)> afterWrite;
        bool ownRecord = false;
    };
    // The locked part for several forms: the related locks and the record locks of every form
    // first, in order, then the check of every read buffer, then the new records, each appended
    // under its table's file lock once the keys of its append-only controls were validated again
    // there, where no other station can append the same key meanwhile. A form on a work area whose
    // new record an earlier form of this save appended writes into that record. Nothing is written
    // before everything is held; on a refusal every record this save appended is marked deleted
    // and its form put back at the end position in append mode, and everything taken is given
    // back. Forms that take part then have their controls written, and every form its
    // `afterWrite` run (a form without changes out of append mode), in order. A field write the
    // engine refuses there is a refusal too: what the forms wrote is dropped from their work areas
    // and the user is told which field once everything is given back. Then the forms that take
    // part are committed and unlocked. The notifications of every form are let in before the call
    // returns; the selection is as before.
    static Saved saveLocked(std::vector<Share>& shares, Renew renew);

    // A whole save as the record forms make it: nothing to do without edit controls; with the
    // bound work area selected and its notifications held, another user's change since the record
    // was read refuses the save (`readAgain` shows the record as stored), then, with `validate`, a
    // failed validation (`validateAll`) refuses it before anything is locked (`focusFailed` gets
    // the failing control once the area is given back), then the locked part with the form's way of
    // renewing. The form reports the state and moves the focus by the outcome.
    enum class Outcome { nothingToWrite, written, failed, refused, invalid };
    struct SaveSteps {
        std::function<bool(host::ObjectRef*)> validateAll;
        std::function<void()> readAgain;
        std::function<void(const host::ObjectRef&)> focusFailed;
    };
    Outcome save(bool validate, const host::Value& bAfterWrite, Renew renew, const SaveSteps& steps);
    // Puts the pointer of the selected work area back on the stored record the form read, for a
    // form that follows no move of its work area it did not make itself.
    void returnToRecordShown();
    // The same for a form that shares its work area with others that read other records (the
    // pages of a tab control): the pointer of the selected area goes to the record the form read,
    // or to the end position for a new record. False when the record read is no longer in the
    // table: the form cannot tell where its edits belong.
    bool toRecordRead();
    // What a form's WriteData answers for a save's outcome: true for nothing to write, false for a
    // refusal or a failed validation; otherwise the form becomes unchanged after a write, `refocus`
    // runs, and the answer is whether the record was written. A form whose state is held elsewhere
    // (a tab page) reports the unchanged state through `reportState` instead of its own.
    bool answerSave(Outcome outcome, const std::function<void()>& refocus,
                    const std::function<void(int)>& reportState = {});

    // Whether a new record may be started: not for a read-only form (see refuseReadOnly), and with
    // lAsk true only when the user agrees in the box over `boxOwner`.
    bool mayAppend(const host::Value& lAsk, const host::Value& boxOwner);

    // Moves to the new-record position in append mode (through the append callable when there is
    // one, the previous record then being the one left), with the notifications held for the move,
    // and lets `readAgain` read the position. A move that fails ends the append mode again.
    void startNewRecord(const std::function<void()>& readAgain);

    // Deletes the current record (the delete callable, or DBRECDELETEEX with lAsk and nWait, then
    // the neighbour is shown and `readAgain` runs). False for an unbound or read-only form (whose
    // controls are switched off and whose state becomes read-only) and when the delete failed or
    // the callable answered false.
    bool deleteRecord(const host::Value& lAsk, const host::Value& nWait,
                      const std::function<void()>& readAgain);

private:
    // One run of the locked part over the forms of a save (record_cycle_save.cpp).
    struct SaveRun;

    // Validates the append-only controls of a new record again, telling the user of a failure:
    // false with the failing control.
    bool appendControlsValid(host::ObjectRef* failed);

    // A read-only form refuses to start a new record or to delete: its controls are switched off
    // and its state becomes read-only. Answers whether it refused.
    bool refuseReadOnly();

    FormState& form_;
    vkNavigateDB& navigator_;
    host::Value self_;
};
