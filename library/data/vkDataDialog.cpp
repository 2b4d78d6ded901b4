/*
 * Keeps a dialog's edit controls in step with the current record of one bound work area. Use and
 * ConnectDB bind the area and register the dialog as its client; a move of the record pointer then
 * arrives in Notify, which corrects the position before it reads the record. Reading, saving and
 * deleting go to a RecordCycle, which gets callbacks into the dialog for validation, re-reading
 * and focus. lAppendMode, nChangeState and nDbSelect are shared by these paths and decide whether
 * an operation deals with a stored record, a new one or none. The message table near the end
 * reaches the same methods by name.
 */
#include "library/data/vkDataDialog.h"

#include "library/base/messages.h"
#include "library/data/area_bracket.h"
#include "library/data/data_messages.h"
#include "library/data/notification_bracket.h"
#include "library/data/record_cycle.h"
#include "library/dialogs/app_functions.h"
#include "library/dialogs/window_access.h"
#include "platform/db/database.h"

namespace {

// A record dialog made without a parent belongs to the application window: it lies in the drawing
// area where the application's child windows lie, so that it cascades with them, is listed in the
// window list and leaves the main menu's keys to the main menu, as a dialog given that area does.
host::Value applicationArea() {
    host::ObjectRef app = GETAPP();
    if (app && !isDesktop(app))
        if (host::ObjectRef area = drawingAreaOf(app))
            return host::Value(area);
    // Reached without an application window, with the desktop in its place, or when the window has
    // no drawing area; GETAPP's answer is then passed on unchanged.
    return host::Value(app);
}

}  // namespace

vkDataDialog::vkDataDialog(const host::Value& oParent, const host::Value& oOwner, const host::Value& aPos,
                           const host::Value& aSize, const host::Value& aPP, const host::Value&)
    : vkDialog(oParent.isObject() ? oParent : applicationArea(), oOwner, aPos, aSize, aPP, false) {
    border(2);
    aEditControls.clear();
    aAppendControls->clear();
    lAppendMode = false;
    // Until finishFirstShow sets this, readData fills the controls without reporting a change
    // state.
    lBuild = false;
    lEnableAppend = false;
    lDlgReadOnly = false;
    lUndo = false;
}

const host::Class& VKDATADIALOG() {
    static const host::Class kClass("vkDataDialog", {&VKDIALOG(), &VKNAVIGATEDB()});
    return kClass;
}

const host::Class& vkDataDialog::classObject() const {
    return VKDATADIALOG();
}

// Makes a fresh cycle for each operation. It needs shared_from_this, so nothing that leads here
// may run in the constructor or the destructor.
RecordCycle vkDataDialog::cycle() {
    return RecordCycle(*this, *this, host::Value(shared_from_this()));
}

// Shares ownership with the dialog but points at its NotificationClient part. Registering and
// deregistering both come through here, so the two pointers compare equal although each call makes
// a new one.
std::shared_ptr<host::db::NotificationClient> vkDataDialog::client() {
    return std::shared_ptr<host::db::NotificationClient>(shared_from_this(), this);
}

void vkDataDialog::registerClient(int nArea) {
    if (nArea > 0)
        host::db::area(nArea).registerClient(client());
}

// --- Window life ----------------------------------------------------------------------------------

void vkDataDialog::Create(const host::Value& oParent, const host::Value& oOwner, const host::Value& aPos,
                          const host::Value& aSize, const host::Value& aPP, const host::Value&) {
    // A repeated call leaves before the position check, so it cannot overwrite the append mode of
    // a dialog in use.
    if (status() == 1)
        return;
    vkDialog::Create(oParent, oOwner, aPos, aSize, aPP, false);
    if (nDbSelect > 0) {
        // Must be set before CheckRecordPos: at end of file that method steps back to the last
        // record unless append mode is already on.
        lAppendMode = host::db::area(nDbSelect).eof();
        CheckRecordPos();
    }
}

void vkDataDialog::configure(const host::Value& oParent, const host::Value& oOwner, const host::Value& aPos,
                             const host::Value& aSize, const host::Value& aPP, const host::Value& lVisible) {
    // Tells "not given" from "given": a value that is no object yields an empty optional, while an
    // object that is not a window yields an optional holding a null pointer.
    auto window = [](const host::Value& v) -> std::optional<std::shared_ptr<host::Window>> {
        if (!v.isObject())
            return std::nullopt;
        return std::dynamic_pointer_cast<host::Window>(v.object());
    };
    // An array with fewer than two elements counts as not given: {10, 20} becomes the point 10,
    // 20, while {10} leaves pos empty.
    std::optional<host::PointF> pos;
    if (aPos.isArray() && aPos.array()->size() >= 2)
        pos = host::PointF{(*aPos.array())[0].number(), (*aPos.array())[1].number()};
    std::optional<host::SizeF> size;
    if (aSize.isArray() && aSize.array()->size() >= 2)
        size = host::SizeF{(*aSize.array())[0].number(), (*aSize.array())[1].number()};
    host::Window::configure(window(oParent), window(oOwner), pos, size,
                            aPP.isArray() ? std::optional(aPP) : std::nullopt,
                            lVisible.isLogical() ? std::optional(lVisible.logical()) : std::nullopt);
    if (nDbSelect != 0) {
        // The area() call on the next line has no number and so refers to the selection made here.
        host::db::select(nDbSelect);
        lAppendMode = host::db::area().eof();
        CheckRecordPos();
    }
}

void vkDataDialog::finishFirstShow() {
    // Set before the read, because readData hands its state to SetChangeState only once this is
    // true.
    lBuild = true;
    readData();
    vkDialog::SetFocus(GetFirstFocusCtrl());
    SetChangeState(nChangeState, true);
}

void vkDataDialog::Destroy() {
    if (lDestroyed)
        return;
    // Deregistering comes first, while the area still holds its table; the navigator's Destroy
    // below may close it. The used() test covers a table that has been closed elsewhere in the
    // meantime.
    if (nDbSelect > 0 && host::db::used(nDbSelect))
        host::db::area(nDbSelect).deregisterClient(client());
    vkDialog::Destroy();
    vkNavigateDB::Destroy();
    // A dialog never created is not marked by the dialog core; the table must be closed once only.
    lDestroyed = true;
}

bool vkDataDialog::Use(const host::Value& xFile, const host::Value& lClose, const host::Value& lIndex,
                       const host::Value& lShared, const host::Value& lReadOnly, const host::Value& cDbe) {
    if (nDbSelect > 0)
        return false;
    bool used = vkNavigateDB::Use(xFile, lClose, lIndex, lShared, lReadOnly, cDbe);
    // Uses the area number left by the navigator's Use, so it can only follow a successful open.
    if (used)
        registerClient(nDbSelect);
    return used;
}

int vkDataDialog::ConnectDB(const host::Value& xArea) {
    // A bound dialog keeps its area. Destroy deregisters only from nDbSelect, so binding a second
    // area would leave the first registration behind.
    if (xArea.isNil() || nDbSelect > 0)
        return nDbSelect;
    int bound = vkNavigateDB::ConnectDB(xArea);
    registerClient(bound);
    return bound;
}

void vkDataDialog::Notify(int nEvent, int nCode) {
    if (nEvent != host::db::kNotifyEvent || nDbSelect <= 0)
        return;
    AreaBracket area(nDbSelect);
    // CheckRecordPos may itself move the pointer back from end of file; without this bracket that
    // move would enter Notify again.
    NotificationBracket quiet(nDbSelect);
    if (nCode == host::db::kNotifySkip || nCode == host::db::kNotifyMove ||
        nCode == host::db::kNotifyAppend) {
        // Comes before the read because it can change the current record; in the other order the
        // controls would show the empty position past the last record.
        CheckRecordPos();
        readData();
    }
}

// --- The record cycle -----------------------------------------------------------------------------

vkDataDialog& vkDataDialog::readData() {
    int state = cycle().read(true, lBuild, RecordCycle::Browse::skip);
    if (lBuild)
        SetChangeState(state);
    return *this;
}

bool vkDataDialog::appendData(const host::Value& lAsk) {
    if (nDbSelect <= 0)
        return false;
    // Already on a new record: answers true without asking again or moving, so edits made so far
    // stay in the controls.
    if (lAppendMode)
        return true;
    if (!cycle().mayAppend(lAsk, host::Value(ClientArea())))
        return false;
    {
        AreaBracket area(nDbSelect);
        // Taken before anything moves; SetPreviousRec below stores it as the record to return to.
        // Started on record 12, an undo of the unedited new record goes back to 12.
        int start = int(host::db::area().recno());
        NotificationBracket quiet(nDbSelect);
        // Switched on before the block or the move runs, so that code called from either finds the
        // dialog in append mode. Only a failed move takes it back.
        lAppendMode = true;
        if (bAppendBlock.isBlock()) {
            bAppendBlock.block()(host::Value(shared_from_this()));
            SetPreviousRec(start);
            quiet.resume();
        } else {
            // The class name is needed: a plain Append() is this class's override, which would
            // enter appendData again, find lAppendMode set and answer true without moving.
            if (!vkNavigateDB::Append())
                lAppendMode = false;
            quiet.resume();
            readData();
        }
    }
    // Runs after the brackets have ended, so code triggered by the focus change finds the caller's
    // work area selected again.
    vkDialog::SetFocus(GetFirstFocusCtrl());
    // A move to the new-record position that failed left the dialog on the record it read again
    // above, in that record's state: announced as new, the record would take the next save meant as
    // a new one, written over it.
    if (lAppendMode)
        SetChangeState(change_state::kNewRecord);
    return lAppendMode;
}

bool vkDataDialog::writeData(const host::Value& lValidateArg, const host::Value&, const host::Value&,
                             const host::Value& bAfterWrite) {
    bool lValidate = lValidateArg.isLogical() ? lValidateArg.logical() : true;
    // The cycle calls back for what only the dialog can do. ValidateAll stores the control that
    // failed through its pointer, and the third callback puts the focus on the control it is
    // given.
    RecordCycle::Outcome outcome =
        cycle().save(lValidate, bAfterWrite, RecordCycle::Renew::byNotification,
                     {[this](host::ObjectRef* failed) { return ValidateAll(failed); }, [this] { readData(); },
                      [this](const host::ObjectRef& failed) { vkDialog::SetFocus(failed); }});
    return cycle().answerSave(outcome, [this] { vkDialog::SetFocus(); });
}

bool vkDataDialog::deleteData(const host::Value& lAsk, const host::Value& nWait) {
    if (nDbSelect <= 0)
        return false;
    bool result = cycle().deleteRecord(lAsk, nWait, [this] { readData(); });
    // The focus goes back to the first control whether or not the record was deleted, since the
    // question or a message box may have taken it. A read-only dialog leaves the focus alone.
    if (!lDlgReadOnly)
        vkDialog::SetFocus(GetFirstFocusCtrl());
    return result;
}

vkDataDialog& vkDataDialog::UndoAll() {
    lUndo = true;
    // Only an untouched new record is abandoned. An edited one takes the other branch: it is read
    // again and the dialog stays in append mode.
    if (lAppendMode && nChangeState == change_state::kNewRecord) {
        lAppendMode = false;
        // The move reaches Notify, which checks the position and reads the record gone back to.
        vkNavigateDB::Goto(nPreviousRec);
    } else {
        readData();
    }
    lUndo = false;
    return *this;
}

bool vkDataDialog::SetReadOnly(const host::Value& lReadOnly) {
    // Saved first, because switchReadOnly may replace the setting and the answer is the old one.
    bool before = lDlgReadOnly;
    if (switchReadOnly(lReadOnly, lBuild))
        readData();
    return before;
}

vkDataDialog& vkDataDialog::CheckRecordPos() {
    // Assumes the move succeeded; the branches that meet a table boundary outside append mode set
    // it to false.
    lLastDbMove = true;
    if (nDbSelect <= 0)
        return *this;
    int text = 0;
    // End of file is tested first because an empty table is at its beginning and its end at once,
    // and append mode has to win there.
    if (IsEof()) {
        if (!lAppendMode) {
            AreaBracket area(nDbSelect);
            // Steps back onto the last record: in a table of 10 records without index or filter, a
            // skip past record 10 stands on 11, and this returns to 10.
            host::db::area().skip(-1);
            text = 16;
            lLastDbMove = false;
        } else {
            text = 17;
            enableAppendControls(true);
        }
    } else if (IsBof()) {
        text = 18;
        lLastDbMove = false;
    }
    if (text != 0)
        DataStatusMessage(GETRESMSG(text).text(), true);
    // Asks for the position again rather than reusing the earlier answer, as the step back may
    // have changed it. Standing on a stored record ends append mode, whichever move led there.
    if (!IsEof() && lAppendMode) {
        lAppendMode = false;
        enableAppendControls(false);
    }
    return *this;
}

bool vkDataDialog::ValidateAll(host::ObjectRef* oFailed, const host::Value& aControls) {
    // Validation code that uses fields without naming an area needs the bound area selected; the
    // bracket puts the caller's selection back after the answer is computed.
    AreaBracket area(nDbSelect);
    return vkDialog::ValidateAll(oFailed, aControls);
}

host::Value vkDataDialog::GetChangedCtrl() {
    AreaBracket area(nDbSelect);
    return vkDialog::GetChangedCtrl();
}

// --- Messages by name -------------------------------------------------------------------------------

namespace {

// Built on the first call and shared by all dialogs, so the entries take the dialog as a parameter
// and capture nothing. Methods that return nothing or the dialog itself answer an empty value
// here.
const MessageTable<vkDataDialog>& dataDialogMessages() {
    using A = const host::Args&;
    using D = vkDataDialog;
    static const MessageTable<vkDataDialog> kTable{
        {"Show",
         [](D& d, A) {
             d.Show();
             return host::Value();
         }},
        {"Destroy",
         [](D& d, A) {
             d.Destroy();
             return host::Value();
         }},
        {"Use",
         [](D& d, A a) {
             return host::Value(d.Use(host::arg(a, 0), host::arg(a, 1), host::arg(a, 2), host::arg(a, 3),
                                      host::arg(a, 4), host::arg(a, 5)));
         }},
        {"ConnectDB", [](D& d, A a) { return host::Value(d.ConnectDB(host::arg(a, 0))); }},
        {"dbSelect", [](D& d, A) { return host::Value(d.dbSelect()); }},
        {"Append", [](D& d, A a) { return host::Value(d.Append(host::arg(a, 0))); }},
        {"readData",
         [](D& d, A) {
             d.readData();
             return host::Value();
         }},
        {"writeData",
         [](D& d, A a) {
             return host::Value(
                 d.writeData(host::arg(a, 0), host::arg(a, 1), host::arg(a, 2), host::arg(a, 3)));
         }},
        {"deleteData", [](D& d, A a) { return host::Value(d.deleteData(host::arg(a, 0), host::arg(a, 1))); }},
        {"appendData", [](D& d, A a) { return host::Value(d.appendData(host::arg(a, 0))); }},
        {"UndoAll",
         [](D& d, A) {
             d.UndoAll();
             return host::Value();
         }},
        {"SetReadOnly", [](D& d, A a) { return host::Value(d.SetReadOnly(host::arg(a, 0))); }},
        {"GetChangedCtrl", [](D& d, A) { return d.GetChangedCtrl(); }},
        {"Skip", [](D& d, A a) { return host::Value(d.Skip(host::arg(a, 0))); }},
        {"GoTop",
         [](D& d, A) {
             d.GoTop();
             return host::Value();
         }},
        {"GoBottom",
         [](D& d, A) {
             d.GoBottom();
             return host::Value();
         }},
    };
    return kTable;
}

}  // namespace

// Has to search the same two places as sendMessage, so that a name reported as known can also be
// sent.
bool vkDataDialog::hasMessage(std::string_view name) const {
    return dataDialogMessages().find(name) != nullptr || vkDialog::hasMessage(name);
}

host::Value vkDataDialog::sendMessage(std::string_view name, const host::Args& args) {
    // This table is searched first, so an entry here hides a message of the same name in the
    // dialog core.
    if (const auto* method = dataDialogMessages().find(name))
        return (*method)(*this, args);
    return vkDialog::sendMessage(name, args);
}
