#pragma once
// The dialog class of the library: every window of the application is a vkDialog or derives from one.
// It keeps a registry of its controls, their change state and validation, the focus memory, the
// keyboard navigation, the modal run, the close protocol, placement, bars, resizing and scrolling.

#include <functional>
#include <optional>
#include <vector>

#include "library/dialogs/control_host.h"
#include "library/dialogs/control_registry.h"
#include "library/dialogs/edit_protocol.h"
#include "library/dialogs/form_state.h"
#include "library/dialogs/message_table.h"
#include "library/dialogs/vkAccelerator.h"
#include "library/dialogs/vkBaseDialog.h"
#include "library/dialogs/vkContainer.h"
#include "library/dialogs/vkEdit.h"

// The menus and bars a dialog builds belong to the bars of the library; they install how each is made.
// Every factory answers a new, not yet created object (or nothing when none can be made).
struct DialogBars {
    std::function<host::ObjectRef(const host::ObjectRef& dialog, const host::Value& aMenu)> menu;
    std::function<host::ObjectRef(const host::ObjectRef& dialog)> hostMenuBar;
    std::function<host::ObjectRef(const host::ObjectRef& dialog)> contextMenu;
    std::function<host::ObjectRef(const host::ObjectRef& dialog, const host::ObjectRef& menu)> toolBar;
    std::function<host::ObjectRef(const host::ObjectRef& dialog)> statusBar;
    // The process's window-list menu, when the application has built one.
    std::function<host::ObjectRef()> dynamicWinMenu;
    // Pops the menu up at the position in its parent.
    std::function<void(const host::ObjectRef& menu, const host::Value& aPos)> callContext;
};
// Installs the factories (a test; the library's own are installed from the start); answers the ones
// installed before.
DialogBars SetDialogBars(DialogBars bars);
// The factories installed now.
const DialogBars& dialogBars();

// The question AppQueryClose asks: (text, title, style, icon) → the message-box answer (6 is yes).
// The library's confirmation box asks it unless a test installs its own; an empty function puts the
// box back. Answers the function installed before.
using ConfirmFunction = std::function<int(const std::string&, const std::string&, int, int)>;
ConfirmFunction SetDialogConfirm(ConfirmFunction confirm);

// Ownership: the dialog owns its controls (through its window), menus, bars and child dialogs; its
// links to other windows (the active dialog and focus window when it was made, the lifetime parent,
// the dialog application) are weak. Callables stored on it must not hold the dialog itself.
// GUI thread only. The dialog must live in a shared_ptr (host::make) before Create.
class vkDialog : public vkBaseDialog,
                 public vkAccelerator,
                 public vkEdit,
                 public vkContainer,
                 public FocusFramePainter,
                 public ControlRegistry,
                 public ControlHost,
                 public Showable,
                 public Switchable,
                 public Focusable,
                 public MessageReceiver {
public:
    vkDialog(const host::Value& oParent = {}, const host::Value& oOwner = {}, const host::Value& aPos = {},
             const host::Value& aSize = {}, const host::Value& aPP = {}, const host::Value& lVisible = {});

    const host::Class& classObject() const override;
    bool hasMessage(std::string_view name) const override;
    host::Value sendMessage(std::string_view name, const host::Args& args) override;

    using vkBaseDialog::GetOwner;
    using vkBaseDialog::GetParent;

    // Construction and showing.
    void Create(const host::Value& oParent = {}, const host::Value& oOwner = {}, const host::Value& aPos = {},
                const host::Value& aSize = {}, const host::Value& aPP = {}, const host::Value& lVisible = {});
    void Show() override;
    // The window; a dialog has no hidden mark.
    void Hide(const host::Value& = {}) override { hide(); }
    void enableControl(bool lOn) override { lOn ? enable() : disable(); }
    virtual void Destroy();
    void Refresh(std::optional<bool> lShow = {});

    // Events and keys.
    void handleEvent(int nEvent, const host::Value& mp1, const host::Value& mp2) override;
    void Keyboard(int nKey) override;
    void QueryClose();
    bool HasFocus(std::optional<bool> lFocus = {});
    void SetFocus(const host::ObjectRef& oCtrl = {});
    void focusControl() override { SetFocus(); }
    void SetFocusTo(const host::Value& oCtrl = {}, const host::Value& lSet = {});
    // Answers the block before the call; a block replaces it, Clear removes it.
    enum class Clear { Block };
    host::Block XKeyboard();
    host::Block XKeyboard(const host::Block& bBlock);
    host::Block XKeyboard(Clear);

    // Focus memory.
    void SetFirstFocusCtrl(const host::ObjectRef& oCtrl);
    host::ObjectRef GetFirstFocusCtrl();
    host::ObjectRef GetFirstEditCtrl() { return firstEditControl(); }
    void SetLastFocusCtrl(const host::ObjectRef& oCtrl);
    host::ObjectRef GetLastFocusCtrl();
    host::ObjectRef ClientArea() const { return oClientArea; }
    bool EnableAccelerator(std::optional<bool> lOn = {}) override;
    bool EnableAutoScroll(std::optional<bool> lOn = {});

    // Modal run and end.
    int getModalState() const { return nModalState; }
    void setModalState(const host::Value& nState);
    void SetModal();
    host::Value ShowModal(const host::Block& bInit = {});
    void EndDialog(const host::Value& xResult = {});

    // Placement.
    void Center(const host::ObjectRef& oRef = {});
    void SetAppChildPos();
    bool EnableAutoPos(std::optional<bool> lOn = {});

    // Menus and bars.
    host::ObjectRef Menu() const { return oMenu; }
    host::ObjectRef Toolbar() const { return oToolBar; }
    host::ObjectRef Statusbar() const { return oStatusbar; }
    host::ObjectRef DynamicWinMenu() const { return oDynWinMenu; }
    bool HasContextMenu() const { return lContext; }
    host::ObjectRef CreateMenu(const host::Value& aMenu = {});
    host::ObjectRef CreateToolbar();
    host::ObjectRef CreateStatusbar();
    host::ObjectRef CreateContextMenu(const host::Value& cTitle = {});

    // Resizing and scrolling.
    void DoResize(const host::Value& aOldSize, const host::Value& aNewSize);
    void ResizeChilds(const host::Value& aOldSize, const host::Value& aNewSize);
    void Scroll(const host::Value& mp1, const host::ObjectRef& oScrollBar, int nDirection);
    bool IsScrollMode() const { return lScrollMode; }
    bool EnableChildResize(std::optional<bool> lOn = {});
    // The callable evaluated with (old size, new size, dialog) after each resize of the window.
    host::Block ResizeBlock(std::optional<host::Block> bBlock = {});

    // Registry.
    void RegisterControl(const host::ObjectRef& oCtrl = {});
    void UnregisterControl(const host::ObjectRef& oCtrl = {}) { DelChild(oCtrl); }
    void RegisterAppendControl(const host::Value& xCtrls) { addAppendControls(xCtrls); }
    host::Value GetAllControls() { return allControls(); }
    host::Value GetAppendControls() { return appendControls(); }
    host::Value GetEditControls() { return editControls(); }
    void DelChild(const host::ObjectRef& oCtrl = {}) { removeControl(oCtrl); }
    host::ObjectRef DefaultButton(const host::ObjectRef& oButton = {}) { return setDefaultButton(oButton); }
    void RegisterChildDialog(const std::shared_ptr<vkDialog>& oDlg);
    void UnregisterChildDialog(const std::shared_ptr<vkDialog>& oDlg);
    std::vector<std::shared_ptr<vkDialog>> GetChildDialogs() const { return aChildDlg; }
    host::ObjectRef LifetimeParent(const std::shared_ptr<vkDialog>& oDlg = {});

    // Change state (FormState) and validation.
    void SuspendChangeState() override { lSuspendState = true; }
    void ResetChangeState() override { lSuspendState = false; }
    bool ValidateAll(host::ObjectRef* oFailed = nullptr, const host::Value& aControls = {});
    host::Value GetChangedCtrl();
    host::ObjectRef GetCurrentCtrl() override;

    // Application mode and closing.
    int AppMode(const host::Value& nMode = {});
    void DialogApp(const host::ObjectRef& oApp);
    host::Value AppQueryClose();
    host::Value AppClose();
    bool WantToClose() const { return lWantToClose; }
    host::Block SetQueryClose(const host::Value& bVeto = {});
    int dbSelect(const host::Value& nArea = {});

    // Clipboard commands, focus frame and drag move.
    void CopyMarked();
    void CutMarked();
    void PasteMarked();
    void PaintFocusFrame(const host::ObjectRef& oCtrl, const host::Value& nColor) override;
    void HandleMove(const host::Value& aPos, int nMode);

    // Whether Destroy has run.
    bool IsDestroyed() const { return lDestroyed; }

    // The host of its controls: their change reports, focus memory, frame switch and right clicks.
    void reportChangeState(const host::Value& nState, const host::Value& lForce,
                           const host::Value& xCargo) override {
        SetChangeState(nState, lForce, xCargo);
    }
    std::optional<int> heldChangeState() override { return GetChangeState(); }
    // Remembers the control that reports the focus, and brings it into sight when the form is
    // scrolled and the focus came there by a key or by the program.
    void rememberFocus(const host::ObjectRef& oCtrl) override;
    host::ObjectRef defaultButton() override { return DefaultButton(); }
    std::optional<bool> focusFrameSwitch() override { return EnableFocusFrame(); }
    host::ObjectRef contextArea() override { return oClientArea; }

    // The main window's room changed size: a child window of the main window that lay whole in
    // the room before and reaches past it now is brought back into it.
    void keepInMainWindow();
    // A child window of the main window reaching past the room (arranged by the main window's
    // window commands, restored, or in a room made smaller) is brought into it, its form keeping
    // its top and room for the horizontal bar where it was made smaller.
    void bringIntoMainWindow();
    // The form is shown from its top from now on, its scroll bars starting there: the window was
    // made smaller to fit the room, or, `arranged`, the main window tiled it.
    void keepFormTop(bool arranged = false);
    // The main window gave back the size the window had before it was tiled: a form shown from its
    // top only for the tiling shows its foot again when the window is made smaller.
    void endArrangement();

protected:
    // The control that gets the focus when the dialog is shown.
    host::ObjectRef focusOnShow();
    // The end of the first show, once the dialog is built: marks it built, focuses and reports the
    // change state it starts in.
    virtual void finishFirstShow();
    void ScatterChilds(const host::ObjectRef& oParent, bool lDescend, bool lEdit, bool lShortcut);
    host::Value GetMaxPos();
    // The room the form needs in its scrolling area: its right edge, and its height from the
    // area's top edge down to its lowest control with the margin it had below that control when
    // first shown. Unlike GetMaxPos it stays the same when the area grows and its controls move up.
    host::Value formExtent();
    double lowestEdge();
    // Places the scrolling area so that the form's top edge is at the window's top.
    void showFormTop();
    void CreateDynamicWinMenu();

    // The keyboard manager's questions to its owner.
    void AcceleratorOwnerRegistry() override { GetAllControls(); }
    void AcceleratorSetLastFocus(const host::ObjectRef& oCtrl) override { SetLastFocusCtrl(oCtrl); }
    host::ObjectRef AcceleratorDefaultButton() override { return oDefaultButton; }
    host::ObjectRef AcceleratorDrawingArea() override;
    host::ObjectRef AcceleratorArea() override { return oClientArea; }
    host::ObjectRef AcceleratorEntry(const host::ObjectRef& oStop, bool lForward) override;

    std::shared_ptr<vkDialog> self();
    host::Value formObject() override { return host::Value(self()); }
    // The phases of Create: the host window, modeless in its parent or modal over the application
    // (the tool bar's height added when `growForToolbar`; answers that height); the distances
    // between the window's and the drawing area's edges; the menu and the tool bar; the place in
    // the parent.
    double createWindow(bool modeless, host::Value oParent, host::Value oOwner, host::Value pos,
                        host::Value size, const host::Value& aPP, const host::Value& lVisible,
                        bool growForToolbar);
    void measureFrame();
    void createBars(bool createToolbar, double toolbarHeight);
    void placeInParent();
    // The phases of Show: a dialog built already is only shown and focused; the first show makes
    // the scrolling client area (or, for a dialog application without one, lets the drawing area
    // drag the window), connects the context menu and records each child's distances to the
    // dialog's edges for resizing.
    void showAgain();
    // A child window of the main window reaching past the main window's room is brought into it,
    // made smaller where it is larger than the room; answers whether its size changed.
    bool fitInMainWindow();
    // Whether this is a child window of the main window with a scrolling form.
    bool isMainWindowChild();
    // Takes note of the frame state at a resize; a window back at its normal size is brought into
    // the main window's room unless the user had left it reaching past the room.
    void followFrameState();
    void makeScrollArea();
    void enableDragMove();
    void connectContextMenu();
    void recordAnchors();
    void postClose();
    void buildScrollBars();
    // Scrolls the form so that the control, when it lies in it, is seen whole between the bars.
    void scrollIntoSight(const host::ObjectRef& oCtrl);
    void removeScrollBars();
    // The registry's walk, over the client area; collectFrom walks another window.
    void collectControls() override { collectFrom(oClientArea); }
    void collectFrom(const host::ObjectRef& oParent);
    void resetShortcuts() override;
    void takeOff(const std::shared_ptr<host::Window>& oCtrl) override;

    bool lSysMenu = true;
    std::vector<std::shared_ptr<vkDialog>> aChildDlg;
    std::weak_ptr<vkDialog> oLifetimeParent;
    bool lBuild = false;
    bool lDestroyed = false;
    bool lScrollMode = false;
    // The window was made lower than its form before its first show: its scroll bars keep the form
    // where it stands, its top, rather than show its foot.
    bool lFormFromTop = false;
    // lFormFromTop is on only because the main window tiled the window.
    bool lFormTopArranged = false;
    // Where the vertical bar's end of range puts the client area's foot: in the drawing area's
    // corner, or, for a form shown from its top, on the horizontal bar, so that the bar's start
    // shows the form's top and its end the form's foot, nothing of it under the horizontal bar.
    double barFoot() const { return lFormFromTop ? 15 : 0; }
    // For keeping a child window of the main window in its room: the frame state and the room's
    // size the last time they were looked at, and the room's size when the window last left its
    // normal size (nothing while it never showed at it).
    int nFrameSeen = 0;
    host::Value aRoomSeen, aRoomLeftNormal;
    // The size a child window of the main window had before the program made it smaller to fit the
    // room, and the size it made it (nothing while the window has its own size, or one the user
    // gave it).
    host::Value aOwnSize, aSizeMade;
    bool lFirstResize = false;
    host::ObjectRef oClientArea;
    std::weak_ptr<host::Object> oCenterParent;
    double nScrollPageX = 10, nScrollPageY = 10;
    double nScrollStepX = 40, nScrollStepY = 20;
    host::ObjectRef oStatusbar, oToolBar, oMenu, oDynWinMenu;
    std::weak_ptr<host::Object> oOldFocus;
    host::ObjectRef oSplash;
    std::weak_ptr<host::Object> oActDlg;
    // A modal Create disabled oActDlg, and no modal run has enabled it again yet.
    bool lActDisabled = false;
    host::Value aOriginPos, aOriginSize;
    bool lContext = false;
    bool lModal = false;
    bool lWantToClose = false;
    bool lHasFocus = false;
    bool lEnableClose = true;
    bool lChildResize = false;
    host::Value aXDiff, aYDiff;
    host::Value uDlgResult;
    bool lEnableScroll = false;
    bool lCenter = false;
    bool lAutoPos = true;
    int nModalState = 1;
    host::ObjectRef oLastFocusCtrl;  // nothing stands for the dialog itself
    // The control the program last gave the focus to with SetFocus.
    std::weak_ptr<host::Object> oChosenFocus;
    // The control that last reported the focus.
    std::weak_ptr<host::Object> oReportedFocus;
    std::weak_ptr<host::Object> oDlgApp;
    host::ObjectRef oFirstFocusCtrl;
    host::ObjectRef oHScroll, oVScroll;
    host::Block bQueryClose;
    host::Block bXKeyboard;
    int nAppMode = app_mode::kDialog;
    host::ObjectRef oFrame;
    host::Value aMPos = host::Value::array({});
    bool lMove = false;
    host::ObjectRef oMoveFrame;
    host::Value aClientSize;
    double nFormBottom = 0;  // the lowest control's distance from the form's bottom when first shown
    int nSelect = 0;
    host::Block bResize;
};

const host::Class& VKDIALOG();
