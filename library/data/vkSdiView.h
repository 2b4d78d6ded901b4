#pragma once
// The single-document data view: a record-bound window that fills the drawing area of a
// single-document application window or of a dialog. Like a dialog it keeps a registry of the
// controls on it, the focus memory, the keyboard navigation and a change state; like the record
// dialog it reads, validates, writes, appends, deletes and undoes one record of its work area.
//
// The view's own window (a static) is its drawing area: its controls are its child windows and
// their descendants. A view in a single-document application puts itself on the application's view
// stack when it is created (under ViewID, fixed from then on) and takes itself off in Destroy.
//
// Ownership: the view owns its controls through its window; its links to its dialog and parent are
// weak. Callables stored on it must not hold the view. GUI thread only. Must live in a shared_ptr
// (host::make) before Create, ConnectDb or any record operation.

#include <optional>
#include <vector>

#include "library/data/record_cycle.h"
#include "library/data/stacked_view.h"
#include "library/data/vkNavigateDB.h"
#include "library/dialogs/control_host.h"
#include "library/dialogs/control_registry.h"
#include "library/dialogs/edit_protocol.h"
#include "library/dialogs/vkAccelerator.h"
#include "library/dialogs/vkContainer.h"
#include "library/dialogs/vkEdit.h"
#include "library/dialogs/vkStatic.h"
#include "library/dialogs/window_roles.h"
#include "platform/db/work_area.h"

class vkSdiView : public vkStatic,
                  public vkAccelerator,
                  public vkNavigateDB,
                  public vkContainer,
                  public vkEdit,
                  public FocusFramePainter,
                  public ControlRegistry,
                  public ControlHost,
                  public Focusable,
                  public StackedView,
                  public MarkedText,
                  public host::db::NotificationClient,
                  public role::DataView {
public:
    // Init. The parent is resolved to the window that holds the view: a host dialog gives its
    // drawing area (the dialog becomes GetDialog), a dialog's drawing area is taken as it is (its
    // dialog becomes GetDialog), anything else gives the application object's drawing area. The
    // position is always {0, 0}; without a size array the view takes the drawing area's size and
    // grows to its controls at the first display.
    vkSdiView(const host::Value& oParent = {}, const host::Value& oOwner = {}, const host::Value& aPos = {},
              const host::Value& aSize = {}, const host::Value& aPP = {}, const host::Value& lVisible = {});

    const host::Class& classObject() const override;
    bool hasMessage(std::string_view name) const override;
    host::Value sendMessage(std::string_view name, const host::Args& args) override;

    // --- Window life ---
    // Creates the window once (hidden unless lVisible is true) and joins a vkSdiApp's view stack.
    // In a dialog or drawing area the view fills the drawing area whatever position and size are
    // passed; a size array only switches the growing off.
    void Create(const host::Value& oParent = {}, const host::Value& oOwner = {}, const host::Value& aPos = {},
                const host::Value& aSize = {}, const host::Value& aPP = {},
                const host::Value& lVisible = {}) override;
    // Leaves the notifications of the work area and the view stack, destroys the window, closes the
    // work area when auto-close is on. Once only; nothing for a view never created.
    void Destroy() override;
    // The first display collects the controls, grows and centres the view, reads the record,
    // creates the keyboard manager, announces the change state, shows the controls and focuses the
    // first focus control. A later display reads the record again unless it holds unsaved edits.
    void Show() override;
    // Hides the window and, only for the time being, its controls.
    void Hide(const host::Value& lTemporary = {}) override;
    // Collects the registry again and shows every control, those hidden on purpose too.
    vkSdiView& Refresh();

    // --- Accessors ---
    host::ObjectRef drawingArea() { return shared_from_this(); }
    host::ObjectRef ClientArea() { return shared_from_this(); }
    host::ObjectRef GetDialog() const { return oSdiDlg.lock(); }
    int ColorBG(const host::Value& nColor = {});
    // A number sets the view number only before Create.
    host::Value ViewID(const host::Value& nID = {});
    // No argument reads; a callable replaces; any other single argument clears.
    host::Value ActivateBlock() const { return bActivate; }
    host::Value ActivateBlock(const host::Value& bBlock);
    // No argument reads; a callable replaces; nothing clears; other values change nothing.
    host::Value XKeyboard() const { return bXKeyboard; }
    host::Value XKeyboard(const host::Value& bBlock);
    bool TaskList(const host::Value& = {}) const { return false; }
    std::string Title(const host::Value& = {}) const { return ""; }
    void SetCaption(const host::Value& = {}) {}
    // Answers the switch before the call; a logical replaces it and, once built, moves the change
    // state (5 or 0) and reads the record again.
    bool SetReadOnly(const host::Value& lReadOnly = {});

    // --- Focus and keys ---
    // Nothing before Create. Focus to the view, then SetFocusTo(oCtrl, true).
    void SetFocus(const host::Value& oCtrl = {});
    void focusControl() override { SetFocus(); }
    // Nothing before Create. Remembers xCtrl (or the first or last focus control when it is none,
    // the view or a number) and, with lSetFocus (default true), gives it the input focus.
    void SetFocusTo(const host::Value& xCtrl = {}, const host::Value& lSetFocus = {});
    void Keyboard(int nKey) override;
    void handleEvent(int nEvent, const host::Value& mp1, const host::Value& mp2) override;

    // --- Registry and focus memory ---
    void RegisterControl(const host::ObjectRef& oCtrl = {}) { registerControl(oCtrl); }
    void UnregisterControl(const host::ObjectRef& oCtrl = {}) { DelChild(oCtrl); }
    void RegisterAppendControl(const host::Value& xCtrls) { addAppendControls(xCtrls); }
    host::Value GetAllControls() { return allControls(); }
    host::Value GetEditControls() { return editControls(); }
    // The live list itself: a caller that changes it changes the registry.
    host::Value GetAppendControls() { return appendControls(); }
    void DelChild(const host::ObjectRef& oCtrl = {}) { removeControl(oCtrl); }
    host::ObjectRef DefaultButton(const host::ObjectRef& oButton = {}) { return setDefaultButton(oButton); }
    host::ObjectRef GetFirstEditCtrl() { return firstEditControl(); }
    void SetFirstFocusCtrl(const host::ObjectRef& oCtrl);
    host::ObjectRef GetFirstFocusCtrl();
    void SetLastFocusCtrl(const host::ObjectRef& oCtrl);
    host::ObjectRef GetLastFocusCtrl();
    void CopyMarked() override;
    void CutMarked() override;
    void PasteMarked() override;

    // --- The host of its controls: change reports, focus memory, frame switch, right clicks ---
    void reportChangeState(const host::Value& nState, const host::Value& lForce,
                           const host::Value& xCargo) override {
        SetChangeState(nState, lForce, xCargo);
    }
    std::optional<int> heldChangeState() override { return GetChangeState(); }
    void rememberFocus(const host::ObjectRef& oCtrl) override { SetLastFocusCtrl(oCtrl); }
    bool rememberTabFocus(const host::ObjectRef& oCtrl) override { return SetLastFocusCtrl(oCtrl), true; }
    std::optional<host::Value> recallTabFocus() override { return host::Value(GetLastFocusCtrl()); }
    host::ObjectRef defaultButton() override { return DefaultButton(); }
    std::optional<bool> focusFrameSwitch() override { return EnableFocusFrame(); }
    host::ObjectRef contextArea() override { return ClientArea(); }

    // --- On the view stack of a single-document application ---
    host::Value viewId() override { return ViewID(); }
    void showView() override { Show(); }
    void hideView() override { Hide(); }
    void closeView() override { Destroy(); }
    void goTop() override { GoTop(); }
    void goBottom() override { GoBottom(); }
    void goTo(const host::Value& nRecord) override { Goto(nRecord); }
    void skip(const host::Value& nCount) override { Skip(nCount); }
    void readData() override { ReadData(); }
    bool appendRecord() override { return Append(), true; }

    // --- Validation, change state and record cycle ---
    bool ValidateAll(host::ObjectRef* oFailed = nullptr, const host::Value& aControls = {});
    void SuspendChangeState() override { lSuspendState = true; }
    void ResetChangeState() override { lSuspendState = false; }
    // {control, append-only flag} pairs of the controls to write, in registry order.
    host::Value GetChangedCtrl();
    // Reads the record into the edit controls (lRefresh: re-position first) and, once built,
    // reports the change state: 5 read-only, 3 at the new-record position, 0 on a record.
    vkSdiView& ReadData(const host::Value& lRefresh = {});
    // Saves the changed controls: refuses (re-reading) a record another user changed, validates
    // (lValidate, default true; a failure focuses the control), locks the related areas and the
    // record (or appends it), writes, commits, then releases the locks. True when written or
    // nothing to write; false leaves the user's edits and the change state.
    bool WriteData(const host::Value& lValidate = {}, const host::Value& nUnused = {},
                   const host::Value& lUnused = {});
    // Shows a new, empty record (after the question when lAsk is true); nothing is stored until
    // WriteData. False unbound, already in append mode, after No, or read-only, and when the move to
    // the new-record position failed (the record read again then, in its own state); else true.
    bool AppendData(const host::Value& lAsk = {});
    // Append takes the navigator's place: the new-record move is reached only as the base's own,
    // so that whoever asks the view for a new record gets the view's whole record cycle.
    bool Append() override { return AppendData(); }
    bool Append(const host::Value& lAsk) { return AppendData(lAsk); }
    // Deletes the current record (DBRECDELETEEX with lAsk and nWait) and shows its neighbour. True
    // when deleted or when the delete callable did not refuse; false unbound, refused or read-only.
    bool DeleteData(const host::Value& lAsk = {}, const host::Value& nWait = {});
    // Discards the edits: an unedited new record goes back to the record shown before it.
    vkSdiView& UndoAll();
    // Binds a work area once and registers for its notifications; answers the bound number.
    int ConnectDb(const host::Value& xArea = {});
    int dbSelect() const override { return nDbSelect; }
    // The view's own moves and the application's ReadData keep it current: no reaction here.
    void notify(int, int) override {}

    // --- Focus frame and geometry ---
    void PaintFocusFrame(const host::ObjectRef& oCtrl, const host::Value& nColor) override;
    bool Center(const host::Value& lCenterArg = {});

protected:
    void ScatterChilds(const host::ObjectRef& oParent, const host::Value& lDescend, const host::Value& lEdit,
                       const host::Value& lShortcut);
    host::Value GetMaxPos();
    vkSdiView& CenterView();
    vkSdiView& CheckSize();

    // The keyboard manager's questions to its owner.
    void AcceleratorOwnerRegistry() override { GetAllControls(); }
    void AcceleratorSetLastFocus(const host::ObjectRef& oCtrl) override { SetLastFocusCtrl(oCtrl); }
    host::ObjectRef AcceleratorDefaultButton() override { return oDefaultButton; }
    host::ObjectRef AcceleratorDrawingArea() override { return shared_from_this(); }

    std::weak_ptr<host::Object> oSdiDlg;
    host::Value bActivate;
    host::Value bXKeyboard;
    bool lUndo = false;
    bool lCenter = false;
    bool lCheckSize = false;
    host::ObjectRef oLastFocusCtrl;  // nothing stands for the view itself: the view must not hold itself
    host::ObjectRef oFirstFocusCtrl;
    host::Value nViewID;

private:
    bool lBuild = false;
    // The state the last ReadData determined, announced by the first display.
    int nReadState = change_state::kUnchanged;

    std::shared_ptr<vkSdiView> self();
    RecordCycle cycle();
    host::Value formObject() override { return host::Value(shared_from_this()); }
    std::shared_ptr<host::db::NotificationClient> client();
    void collectControls() override;
    void resetShortcuts() override;
    void takeOff(const std::shared_ptr<host::Window>& oCtrl) override { delChild(oCtrl); }
    void showControls(bool lAll);
    bool activate();
};

// The class function: the descriptor of vkSdiView (after its bases' class functions).
const host::Class& VKSDIVIEW();
