#pragma once
// One page of a tab control: a static laid over the control's page area, beside the control in the
// window that holds it. The page keeps what its rider shows (caption with shortcut mark, font,
// bitmap, fixed width, colours) and is shown only while it is the control's active page.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "library/data/vkNavigateDB.h"
#include "library/dialogs/control_host.h"
#include "library/dialogs/control_registry.h"
#include "library/dialogs/edit_protocol.h"
#include "library/dialogs/vkAccelerator.h"
#include "library/dialogs/vkContainer.h"
#include "library/dialogs/vkEdit.h"
#include "library/dialogs/vkStatic.h"
#include "library/dialogs/window_roles.h"

class vkScrollBar;
class vkTabControl;
class vkTabDrawArea;
class vkTabRider;

// A page is a small form of its own: a keyboard manager over its controls, a record navigator of its
// own work area, numbered control groups, focus frames and the edit pairs of its registry. It keeps
// no change state of its own: it reports to the window that holds its tab control.
//
// GUI thread only. Constructed with its tab control as first argument; created by the control when
// it lays out its riders. Its links to the tab control, the rider and its own last focus control
// never hold the page or an ancestor.
class vkTabPage : public vkStatic,
                  public vkAccelerator,
                  public vkNavigateDB,
                  public vkContainer,
                  public vkEdit,
                  public FocusFramePainter,
                  public ControlRegistry,
                  public ControlHost,
                  public Focusable,
                  public role::TabPage {
public:
    vkTabPage(const host::Value& oTabCtrl = {}, const host::Value& oOwner = {}, const host::Value& aPos = {},
              const host::Value& aSize = {}, const host::Value& aPP = {}, const host::Value& lVisible = {});

    const host::Class& classObject() const override;
    bool hasMessage(std::string_view name) const override;
    host::Value sendMessage(std::string_view name, const host::Args& args) override;

    // A tab control given as parent becomes the page's control. The page takes the control's page
    // area; its own caption moves to the rider. An inactive page stays hidden.
    void Create(const host::Value& oParent = {}, const host::Value& oOwner = {}, const host::Value& aPos = {},
                const host::Value& aSize = {}, const host::Value& aPP = {},
                const host::Value& lVisible = {}) override;
    // Shows only a created, active page. The first display shows the drawing area with the
    // page's controls; later ones show again the controls the program has not hidden itself.
    void Show() override;
    // Hides the page and, for the moment, its controls; with lTemporary the page itself is hidden for
    // the moment only, as a container hides its members.
    void Hide(const host::Value& lTemporary = {}) override;
    void Destroy() override;
    // Collects the controls again and shows every one of them, those the program hid too, then
    // gives the page the focus.
    void Refresh();
    void handleEvent(int code, const host::Value& mp1, const host::Value& mp2) override;

    // --- Focus ---
    // Nothing before creation (answers false); an inactive page takes no focus. Otherwise the page
    // takes the focus and then, for a given control, SetFocusTo(oCtrl, true).
    bool SetFocus(const host::Value& oCtrl = {});
    void focusControl() override { SetFocus(); }
    // Chooses the control to focus (oCtrl; an unusable one, a number or a page not yet built gives
    // the first edit control, else the last focus control), records it and, unless lFocus is false,
    // gives it the focus. False before creation.
    bool SetFocusTo(const host::Value& oCtrl = {}, const host::Value& lFocus = {});
    // Records a created control (its vkGroup instead of a member), reports it to the logical
    // parent and, in scroll mode, scrolls it into view.
    void SetLastFocusCtrl(const host::Value& oCtrl);
    // The recorded control while it is created, else the page itself.
    host::Value GetLastFocusCtrl();
    // Only a window is taken.
    void SetFirstFocusCtrl(const host::Value& oCtrl);
    // The first focus control while it is usable, enabled and visible, else GetFirstEditCtrl().
    host::Value GetFirstFocusCtrl();
    // The first enabled, visible edit control (append-only ones only in append mode), else the first
    // enabled push button or data control; nothing when there is none.
    host::Value GetFirstEditCtrl() {
        host::ObjectRef first = firstEditControl();
        return first ? host::Value(first) : host::Value();
    }
    void PaintFocusFrame(const host::ObjectRef& oCtrl, const host::Value& nColor) override;

    // --- Keys ---
    // Ctrl+Left and Ctrl+Right go to the tab control first, then the keyboard manager, then the Alt
    // hot keys to the tab control (a control's shortcut on the page wins), then the base handling
    // and the hook.
    void Keyboard(int nKey) override;
    // Without argument only answers the hook; a callable replaces it, nothing removes it.
    host::Value XKeyboard() const { return bXKeyboard; }
    host::Value XKeyboard(const host::Value& bBlock);
    // Answers the default button before the call; only a push button is taken.
    host::Value DefaultButton(const host::Value& oButton = {});
    // Hand copy, cut and paste of the marked text to the last focus control's own key handling.
    void CopyMarked();
    void CutMarked();
    void PasteMarked();

    // --- Scrolling ---
    // Answers the switch before the call; a logical is taken only before creation.
    bool EnableAutoScroll(const host::Value& lOn = {});
    bool IsScrollMode() const { return lScrollMode; }
    // One command of a scroll bar ({position, command}); oBar the bar, nOrient 1 horizontal, 2
    // vertical. Commands 1 to 4 move the slider, 7 moves the content to the slider.
    void Scroll(const host::Value& mp1, const std::shared_ptr<vkScrollBar>& oBar, int nOrient);
    std::shared_ptr<vkScrollBar> HorizontalScrollBar() const { return oHScroll; }
    std::shared_ptr<vkScrollBar> VerticalScrollBar() const { return oVScroll; }
    double ScrollPageX() const { return nScrollPageX; }
    double ScrollPageY() const { return nScrollPageY; }

    // The window that holds the page's controls: the parent to create them with.
    std::shared_ptr<vkTabDrawArea> drawingArea();
    host::ObjectRef pageArea() override;
    bool IsBuild() const { return lBuild; }
    // Switches the tab control to this page.
    void Activate();
    // Property: the callable evaluated with the page on every display; exactly one argument that is
    // nothing clears it.
    host::Value ActivateBlock(std::optional<host::Value> bBlock = {});
    // Property: centre the drawing area in the page on the first display.
    bool Center(const host::Value& lOn = {});

    // With the rider (anything but false) the tab control switches the rider and then the page;
    // with false only the page's own window, answering the host part's result.
    bool Enable(const host::Value& lWithRider = {});
    bool Disable(const host::Value& lWithRider = {});

    bool SetActive(std::optional<bool> lOn = {});
    bool IsActive() const { return lActive; }
    // A text sets the caption and the Alt hot key of its shortcut letter.
    void SetCaption(const host::Value& cText);
    const std::string& GetCaption() const { return cCaption; }
    // Answers the font before the call; stores a text that is not empty.
    std::string SetCaptionFont(const host::Value& cText);
    int SetBitmap(const host::Value& nId = {});

    // Properties: each answers the value before the call and stores only an argument of the kind
    // named.
    int Bitmap(const host::Value& nId = {});   // a number, before creation only
    int Hotkey(const host::Value& nKey = {});  // a number
    int FixWidth(const host::Value& n = {});   // a number of 0 or more
    host::Value PageRider(const host::Value& oRider = {});
    host::Value PageID(const host::Value& nId = {});  // a number, before creation only
    host::Value SetRiderColor(const host::Value& aPair = {});

    // Placeholder pages, whose real page is built when their rider first shows them.
    bool DynamicPage(const host::Value& lOn = {});
    host::Value PageInitBlock(const host::Value& bBlock = {});    // a callable
    host::Value PageConfigBlock(const host::Value& bBlock = {});  // a callable
    // The real page takes the placeholder's settings, its tables, control groups, work area (with
    // the duty to close it), first focus control, accelerator switch and a copy of its Cargo; the
    // placeholder is left without them, so that destroying it closes nothing the real page uses.
    void TakeOverFrom(vkTabPage& oPlaceholder);

    bool CenterGroup(const host::Value& lOn = {});  // a logical; used once, by the first display
    // The caption before the call; a text sets caption and hot key as SetCaption does.
    std::string Title(const host::Value& cText = {});
    bool TaskList(const host::Value& = {}) const { return false; }
    bool IsAppendMode(const host::Value& lOn = {});  // a logical
    std::shared_ptr<vkTabDrawArea> ClientArea() { return drawingArea(); }

    // --- Control registry ---
    // Without a control the registry is collected again from the drawing area's windows; a control
    // is added (once) to the controls and, when it holds data, to the edit controls.
    void RegisterControl(const host::Value& oCtrl = {});
    void UnregisterControl(const host::Value& oCtrl) { DelChild(oCtrl); }
    // Controls (an object or an array of them) edited only while a new record is entered.
    void RegisterAppendControl(const host::Value& xCtrls) { addAppendControls(xCtrls); }
    host::Value GetAllControls() { return allControls(); }
    // The edit controls that are not append-only; collects the registry when it is empty.
    host::Value GetEditControls() { return editControls(); }
    // The live list itself: a caller that changes it changes the registry.
    host::Value GetAppendControls() { return appendControls(); }
    // Hides a created control, takes it off the drawing area and out of every list; without one, all
    // controls, and the lists are emptied.
    void DelChild(const host::Value& oCtrl = {}) {
        removeControl(oCtrl.isObject() ? oCtrl.object() : nullptr);
    }
    // Validates every enabled control not hidden on its own account that was changed or requires a
    // value, among the edit controls or the controls given (an array); stops at the first failure,
    // which is stored in *oFailed.
    bool ValidateAll(host::ObjectRef* oFailed = nullptr, const host::Value& aControls = {});
    // {control, append-only flag} of each changed edit control that is enabled (or forced to be
    // written) and not hidden on its own account.
    host::Value GetChangedCtrl();
    // Passed on, while notification is on, to the window that holds the tab control.
    void SetChangeState(const host::Value& nState, const host::Value& lForce = {},
                        const host::Value& xCargo = {});
    // The holder's change state; 0 when it keeps none.
    int GetChangeState();

    // The host of its controls: change reports go on to the holder; the page keeps their focus.
    void reportChangeState(const host::Value& nState, const host::Value& lForce,
                           const host::Value& xCargo) override {
        SetChangeState(nState, lForce, xCargo);
    }
    std::optional<int> heldChangeState() override { return GetChangeState(); }
    void rememberFocus(const host::ObjectRef& oCtrl) override { SetLastFocusCtrl(host::Value(oCtrl)); }
    // Hands the key on to the tab control.
    void turnPage(int nKey) override;
    bool rememberTabFocus(const host::ObjectRef& oCtrl) override { return rememberFocus(oCtrl), true; }
    std::optional<host::Value> recallTabFocus() override { return GetLastFocusCtrl(); }
    host::ObjectRef defaultButton() override { return oDefaultButton; }

    // --- Record cycle ---
    // Reads the record into the edit controls (or the controls given); with lRefresh the record is
    // read again from the table first. Once the page was shown, reports 3 at the new-record position
    // and 0 on a record.
    void ReadData(const host::Value& aControls = {}, const host::Value& lRefresh = {});
    // Saves the changed controls: validates (lValidate, default true), locks the related areas and
    // the record (or appends it), refuses a record another user changed, writes, runs bAfterWrite
    // with (page, append mode), commits and unlocks. True when written or nothing to write.
    bool WriteData(const host::Value& lValidate = {}, const host::Value& = {}, const host::Value& = {},
                   const host::Value& bAfterWrite = {});
    // Shows the new-record position (after the question when lAsk is true); the record is appended
    // when written. False unbound, already in append mode or after No.
    bool AppendData(const host::Value& lAsk = {});
    // Append takes the navigator's place: the new-record move is reached only as the base's own,
    // so that whoever asks the page for a new record gets the page's whole record cycle.
    bool Append() override { return AppendData(); }
    bool Append(const host::Value& lAsk) { return AppendData(lAsk); }
    bool DeleteData(const host::Value& lAsk = {}, const host::Value& nWait = {});
    // Discards the edits; a new record nobody edited goes back to the record shown before it.
    void UndoAll();
    using vkNavigateDB::CheckReadBuffer;
    // Whether the last CheckReadBuffer found the record's number no longer the record read (records
    // moved under the table's indexes): the page must not read that number again as its record.
    bool IndexesRefused() const { return lIndexesRefused; }
    // The pages of a tab control may share a work area and read different records of it, and a
    // page follows no move of the area it did not make itself: the record its controls were read
    // from (0 for the new-record position), and the move of the area's pointer (the area selected)
    // back onto that record, or to the end position for a new record. False when that record is
    // no longer in the table.
    uint32_t RecordRead() const { return nReadRecno; }
    bool ToRecordRead();
    // ToRecordRead, and where that record is gone, the box that says the record was changed
    // meanwhile (unless an engine error has been told already).
    bool ToRecordReadOrTell();

    std::shared_ptr<vkTabControl> TabControl() const { return oTabCtrl.lock(); }
    const std::string& CaptionFont() const { return cFont; }
    host::Value OrgSize() const { return aOrgSize; }

protected:
    // Puts the pointer of the page's work area back on `recno` (0 the end position) after the
    // page's own save, unless `keepNewRecord` and the program had left it at the end position.
    void restorePointer(uint32_t recno, bool keepNewRecord);

    std::weak_ptr<vkTabControl> oTabCtrl;
    std::string cCaption;
    std::string cFont;
    int hBitmap = 0;
    bool lActive = false;
    int nFixWidth = 0;
    int nHotkey = 0;
    std::weak_ptr<vkTabRider> oRider;
    host::Value aRiderColor = host::Value::array({0, 0});
    host::Value nPageID;
    host::Value aOrgSize;
    std::shared_ptr<vkTabDrawArea> oDrawingArea;
    host::Value aAreaSize;
    host::Value aAreaPP;
    host::ObjectRef oLastFocusCtrl;  // nothing stands for the page itself, which must not hold itself
    host::ObjectRef oFirstFocusCtrl;
    host::Value bXKeyboard;
    bool lBuild = false;
    bool lCenter = false;
    bool lCenterGroup = false;
    host::Value bActivate;

    // Placeholder pages: the callables that build the real page and adjust it.
    bool lDynamic = false;
    host::Value bPageInit;
    host::Value bPageConfig;

    // Scrolling: the drawing area stands at {nXDiff, nYDiff} until the page scrolls.
    double nXDiff = 3;
    double nYDiff = 3;
    bool lScrollMode = false;
    bool lEnableScroll = true;
    std::shared_ptr<vkScrollBar> oHScroll;
    std::shared_ptr<vkScrollBar> oVScroll;
    double nScrollPageX = 10;
    double nScrollPageY = 10;
    double nScrollStep = 24;

    // Centres the drawing area on each axis on which the page is at least as large.
    void CenterPage();
    // The right and top edge of the registered controls, {0, 0} without any.
    host::Value GetMaxPos();
    // Adds the windows under oParent to the scratch list (and, with lEdit, the edit controls and the
    // default button); with lDescend it walks into windows that hold others.
    void ScatterChilds(const host::ObjectRef& oParent, const host::Value& lDescend, const host::Value& lEdit);

    // The keyboard manager's questions to its owner.
    void AcceleratorSetLastFocus(const host::ObjectRef& oCtrl) override;
    host::ObjectRef AcceleratorDefaultButton() override { return oDefaultButton; }
    host::ObjectRef AcceleratorDrawingArea() override;
    host::Value formObject() override { return host::Value(shared_from_this()); }

private:
    // The control walk over the drawing area: fills aControls, the edit pairs and the keyboard
    // manager's tables.
    void collectControls() override;
    void resetShortcuts() override;
    // The controls are children of the drawing area (or of a group on it), not of the page: taken
    // off the page they would stay on screen and come back with the next collection.
    void takeOff(const std::shared_ptr<host::Window>& oCtrl) override;
    // The activate callable's answer: anything but false lets the display read the record.
    bool readFlag();
    // Tab on the page's last tab stop (Shift+Tab on its first): the focus goes on to the dialog's
    // next (previous) tab stop beside the tab control. False when there is none to go to.
    bool leavePage(bool lForward);
    // Hooks the dialog's context menu to right clicks on the drawing area.
    void hookContextMenu();
    // The page shown event: with true the scroll bars are built from the current sizes, with false
    // they go and the drawing area returns to its place.
    void buildScrollBars();
    void removeScrollBars();
    // Moves the drawing area so that the target lies inside the visible part of the page.
    void scrollIntoView(const host::ObjectRef& oTarget);

    host::Value changedControls() override { return GetChangedCtrl(); }
    // Reports a read's state to the holder, unless another page of the control holds unsaved edits:
    // their window must not be told that nothing is changed.
    void reportReadState(int nState);
};

const host::Class& VKTABPAGE();
// A placeholder page of the tab control oParent, not created: its rider builds the real page with
// the page's PageInitBlock when it first shows it.
std::shared_ptr<vkTabPage> CREATEDYNAMICPAGE(const host::Value& oParent);
