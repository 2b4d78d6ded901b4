#pragma once
// The record dialog: a dialog whose edit controls show and edit the fields of the current record of
// one work area, with the record cycle that reads, validates, writes, appends, deletes and undoes.
//
// It follows its work area through the engine's notifications: bound by Use or ConnectDB it is a
// notification client of the area, and every move of the record pointer there re-reads the record
// into the controls (Notify). Its own record operations keep the notifications away while they move,
// lock and write, and select the bound area only for their own time.
//
// GUI thread only. Must live in a shared_ptr (host::make) before Use, ConnectDB or Create.

#include "library/data/record_cycle.h"
#include "library/data/vkNavigateDB.h"
#include "library/dialogs/vkDialog.h"
#include "platform/db/work_area.h"

class vkDataDialog : public vkDialog, public vkNavigateDB, public host::db::NotificationClient {
public:
    // Init: a parent that is not an object becomes the application window; the window is made
    // invisible, with border type 2; not built, not read-only, not in append mode, not bound.
    // A sixth argument is accepted and ignored.
    vkDataDialog(const host::Value& oParent = {}, const host::Value& oOwner = {},
                 const host::Value& aPos = {}, const host::Value& aSize = {}, const host::Value& aPP = {},
                 const host::Value& xUnused = {});

    const host::Class& classObject() const override;
    bool hasMessage(std::string_view name) const override;
    host::Value sendMessage(std::string_view name, const host::Args& args) override;

    // Creates the window (invisible) once; when bound, the append mode follows the end-of-file state
    // and the record position is checked (a table at its end starts in append mode, message 17).
    void Create(const host::Value& oParent = {}, const host::Value& oOwner = {}, const host::Value& aPos = {},
                const host::Value& aSize = {}, const host::Value& aPP = {}, const host::Value& xUnused = {});
    // Re-applies the window's creation arguments; when bound, selects the bound area (it stays
    // selected), takes the append mode from its end-of-file state and checks the record position.
    void configure(const host::Value& oParent = {}, const host::Value& oOwner = {},
                   const host::Value& aPos = {}, const host::Value& aSize = {}, const host::Value& aPP = {},
                   const host::Value& lVisible = {});
    // Deregisters from the work area, destroys the dialog, then closes the table when auto-close is
    // on and the related work areas flagged for closing. Once only.
    void Destroy() override;

    // Binds like the navigator's Use and registers for the area's notifications. False when bound.
    bool Use(const host::Value& xFile = {}, const host::Value& lClose = {}, const host::Value& lIndex = {},
             const host::Value& lShared = {}, const host::Value& lReadOnly = {},
             const host::Value& cDbe = {});
    // Binds an open work area (number or alias) and registers; nothing changes when bound already or
    // without an argument. Answers the bound number.
    int ConnectDB() { return nDbSelect; }
    int ConnectDB(const host::Value& xArea);
    // The bound work area: the field bindings of the forms read and write there.
    int dbSelect() const override { return nDbSelect; }

    // The engine's notification: codes 9, 10 and 11 (moves) check the position and re-read.
    void Notify(int nEvent, int nCode);
    void notify(int event, int code) override { Notify(event, code); }

    // --- The record cycle ---
    // Reads the current record into the edit controls and chooses the change state: 5 read-only,
    // 3 at the new-record position (append mode), 0 otherwise; reported once the dialog is built.
    vkDataDialog& readData();
    // Starts a new record (after the question when lAsk is true); nothing is stored until writeData.
    // Answers the append mode afterwards: false unbound, after No, or read-only, and when the move to
    // the new-record position failed (the record read again then, in its own state).
    bool appendData(const host::Value& lAsk = {});
    bool Append() override { return appendData(); }
    bool Append(const host::Value& lAsk) { return appendData(lAsk); }
    // Saves the changed controls: refuses (re-reading) a record another user changed, validates
    // (lValidate, default true; on failure the focus goes to the control), locks the related areas
    // and the record (or appends it), writes, commits, releases the locks and re-reads. nUnused and
    // lUnused are accepted and not used; bAfterWrite (dialog, append mode) runs after the controls
    // are written. True when written or nothing to write; false leaves the user's edits and state.
    bool writeData(const host::Value& lValidate = {}, const host::Value& nUnused = {},
                   const host::Value& lUnused = {}, const host::Value& bAfterWrite = {});
    // Deletes the current record through DBRECDELETEEX (lAsk, nWait) and moves to its neighbour.
    // True when deleted; false unbound, refused, not locked, or read-only.
    bool deleteData(const host::Value& lAsk = {}, const host::Value& nWait = {});
    // Discards the edits: an unedited new record goes back to the record shown before it, anything
    // else is read again.
    vkDataDialog& UndoAll();
    // Answers the switch before the call; a logical replaces it (and, once built, re-reads).
    bool SetReadOnly(const host::Value& lReadOnly = {});
    // The dialog core's validation and changed list, inside the bound area.
    bool ValidateAll(host::ObjectRef* oFailed = nullptr, const host::Value& aControls = {});
    host::Value GetChangedCtrl();

protected:
    // Only the first show reads: it reads the record, focuses the first focus control and reports
    // the change state it starts in.
    void finishFirstShow() override;
    // The position check of create, configure and Notify, with the status texts 16, 17 and 18.
    vkDataDialog& CheckRecordPos();

    bool lUndo = false;
    // Makes the dialog a notification client of the area (again, after its table was opened anew).
    void registerClient(int nArea);

private:
    RecordCycle cycle();
    std::shared_ptr<host::db::NotificationClient> client();
};

// The class function: the descriptor of vkDataDialog (after VKDIALOG and VKNAVIGATEDB).
const host::Class& VKDATADIALOG();
