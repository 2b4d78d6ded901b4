/*
 * Carries a tab page from construction to destruction: its window, the drawing area inside it and
 * the list of controls found there. Create takes position and size from the tab control and leaves
 * an inactive page hidden. Show works only on a created page whose active flag is set; its first
 * run collects the controls, reads the data and sets lBuild, and later runs reuse the list and
 * spare unsaved edits. Activate, and by default Enable and Disable, go through the tab control,
 * since the rider is concerned too. Most of the remaining methods are settings that change only
 * when given a suitable value.
 */
#include "library/tabs/vkTabPage.h"

#include "library/bars/vkMenu.h"
#include "library/dialogs/app_switches.h"
#include "library/dialogs/control_group.h"
#include "library/dialogs/vkDialog.h"
#include "library/dialogs/window_access.h"
#include "library/tabs/rider_colors.h"
#include "library/tabs/tab_events.h"
#include "library/tabs/vkTabControl.h"
#include "library/tabs/vkTabDrawArea.h"
#include "library/tabs/vkTabRider.h"
#include "platform/core/swap_setting.h"
#include "platform/events/event_queue.h"

namespace {

// The page lives beside its tab control, in the window that holds it.
host::Value holderOf(const host::Value& oTabCtrl) {
    if (!oTabCtrl.isObject())
        return {};
    host::ObjectRef parent = hostParent(oTabCtrl.object());
    return parent ? host::Value(parent) : host::Value();
}

}  // namespace

// The window parent is the tab control's holder, not the control, which is kept separately in
// oTabCtrl. Size and presentation parameters are also stored for the drawing area, which is made
// later on demand.
vkTabPage::vkTabPage(const host::Value& oTabCtrlArg, const host::Value& oOwner, const host::Value& aPos,
                     const host::Value& aSize, const host::Value& aPP, const host::Value& lVisible)
    : vkStatic(holderOf(oTabCtrlArg), oOwner, aPos, aSize, aPP, lVisible), aAreaSize(aSize), aAreaPP(aPP) {
    if (oTabCtrlArg.isObject())
        oTabCtrl = oTabCtrlArg.objectAs<vkTabControl>();
    lAccelerator = true;
}

const host::Class& VKTABPAGE() {
    static const host::Class kClass(
        "vkTabPage", {&VKSTATIC(), &VKACCELERATOR(), &VKNAVIGATEDB(), &VKCONTAINER(), &VKEDIT()});
    return kClass;
}

const host::Class& vkTabPage::classObject() const {
    return VKTABPAGE();
}

void vkTabPage::Create(const host::Value& oParentArg, const host::Value& oOwner, const host::Value&,
                       const host::Value&, const host::Value& aPP, const host::Value& lVisible) {
    if (status() == 1)
        return;
    host::Value oParent = oParentArg;
    // A tab control given as parent replaces the known one and is exchanged for its holder. Any
    // other object is dropped when the page already has its control. The position and size passed
    // in are not used.
    if (oParent.isObject()) {
        if (auto control = oParent.objectAs<vkTabControl>()) {
            oTabCtrl = control;
            oParent = holderOf(oParent);
        } else if (TabControl()) {
            oParent = {};
        }
    }
    tabStop(false);
    host::Value caption = this->caption();
    if (caption.isText() && !caption.text().empty()) {
        // The rider took its caption before the pages are created; a hot key taken from this one
        // would be shown on no rider, and the rider's own Alt key would no longer switch.
        cCaption = caption.text();
        setCaption(host::Value(""));
    }
    auto control = TabControl();
    if (!control)
        return;
    // The size the page was made with has to be noted now, because creation gives the page the
    // control's page size.
    aOrgSize = host::Value::array({currentSize().width, currentSize().height});
    vkStatic::Create(oParent, oOwner, control->PagePos(), control->PageSize(), aPP, lVisible);
    drawingArea()->Create();
    // Hide does nothing before the window exists, so an inactive page can be hidden only after its
    // creation.
    if (!lActive)
        Hide();
}

// Made on first request and then kept, so controls can be given this parent before the page is
// created. The page must already be owned by a shared pointer, as it passes itself on as the
// area's parent.
std::shared_ptr<vkTabDrawArea> vkTabPage::drawingArea() {
    if (!oDrawingArea) {
        oDrawingArea = host::make<vkTabDrawArea>(host::Value(shared_from_this()), host::Value(),
                                                 host::Value::array({3, 3}), aAreaSize, aAreaPP);
        oDrawingArea->clipSiblings(true);
    }
    return oDrawingArea;
}

host::ObjectRef vkTabPage::pageArea() {
    return drawingArea();
}

namespace {

// A control that cannot be asked counts as not hidden and is shown with the page.
bool hiddenOnItsOwn(const host::ObjectRef& control) {
    auto* query = dynamic_cast<HideQuery*>(control.get());
    return query && query->IsHidden();
}

}  // namespace

// The walk gathers into aTmpControls, and aControls then takes the complete result. Without a
// drawing area the list ends up empty.
void vkTabPage::collectControls() {
    aTmpControls.clear();
    // Every walk enters the shortcuts anew: those of the walk before would stand twice.
    if (lAccelerator)
        Reset();
    if (oDrawingArea)
        ScatterChilds(oDrawingArea, host::Value(true), host::Value(true));
    aControls = aTmpControls;
    aTmpControls.clear();
}

// Only an explicit false from the block holds back the reading; a missing block or an answer that
// is not logical counts as yes.
bool vkTabPage::readFlag() {
    if (!bActivate.isBlock())
        return true;
    host::Value answer = bActivate.block()(host::Value(shared_from_this()));
    return !answer.isLogical() || answer.logical();
}

void vkTabPage::Show() {
    // The active flag has to be set first, as SetActiveRider does; otherwise the call leaves the
    // page as it was.
    if (status() != 1 || !lActive)
        return;
    if (!isEnabled())
        enable();
    if (lAccelerator && AcceleratorStatus() != 1)
        AcceleratorCreate();
    if (lBuild) {
        vkStatic::Show();
        // An empty list is collected again, so controls given to a page that had none still
        // appear.
        if (aControls.empty())
            collectControls();
        for (const host::ObjectRef& control : aControls)
            if (!hiddenOnItsOwn(control))
                showControl(control);
        // A page coming back to the front keeps edits not yet saved: reading the record again
        // would throw them away while the window still counts them as changes.
        if (readFlag() && GetChangedCtrl().array()->empty())
            ReadData();
        // Coming back to a page returns to the control that had the focus when it was left.
        SetFocus();
        return;
    }
    // Create may have filled the list already when it hid the page, so the first display walks
    // again whatever aControls holds and takes in the controls added since.
    if (!lScatterEditCtrl) {
        collectControls();
        lScatterEditCtrl = true;
    }
    if (lCenter)
        CenterPage();
    // Only the first group in the list is centred, and clearing the flag keeps this from happening
    // twice.
    if (lCenterGroup && !lDynamic) {
        lCenterGroup = false;
        for (const host::ObjectRef& control : aControls)
            if (auto* group = dynamic_cast<ControlGroup*>(control.get())) {
                group->centerGroup();
                break;
            }
    }
    // On the first display ReadData runs even when the block said no and is handed that answer; on
    // a return to the page a no skips the call altogether.
    ReadData({}, host::Value(readFlag()));
    if (lEnableScroll) {
        host::SizeF extent = toSize(GetMaxPos()), page = currentSize();
        // One direction is enough: a page of 400 by 300 with contents of 380 by 350 posts the
        // event. It is posted, not sent, so it is handled after this display has finished.
        if (extent.width > page.width || extent.height > page.height)
            host::PostAppEvent(kPageShown, host::Value(true), host::Value(0), selfWindow());
    }
    hookContextMenu();
    for (const host::ObjectRef& control : aControls)
        if (!hiddenOnItsOwn(control))
            showControl(control);
    lBuild = true;
    vkStatic::Show();
    oDrawingArea->Show();
    SetFocus(GetFirstFocusCtrl());
}

void vkTabPage::hookContextMenu() {
    auto control = TabControl();
    if (!control || !oDrawingArea)
        return;
    host::ObjectRef holder = control->GetParent();
    // A tab control inside a group has the group as its parent, and the dialog is then looked for
    // one level further up.
    if (isInstance<ControlGroup>(holder))
        if (auto* link = dynamic_cast<vkParent*>(holder.get()))
            holder = link->GetParent();
    auto* dialog = dynamic_cast<vkDialog*>(holder.get());
    if (!dialog || !dialog->HasContextMenu() || !dialog->Menu())
        return;
    // The menu pops up in the dialog's client area: the click is taken there from the drawing
    // area, wherever the page and its scrolling have put the area by then.
    std::weak_ptr<host::Object> menu = dialog->Menu();
    // The block is stored in the drawing area itself, so a strong pointer to the area would keep
    // it alive for ever. Menu and client area are held weakly too, and a click after one of them
    // is gone does nothing.
    std::weak_ptr<host::Window> client = std::dynamic_pointer_cast<host::Window>(dialog->ClientArea());
    std::weak_ptr<vkTabDrawArea> area = oDrawingArea;
    oDrawingArea->setSlot(host::Slot::rbDown, host::Block([menu, client, area](const host::Args& a) {
                              auto m = menu.lock();
                              auto c = client.lock();
                              auto d = area.lock();
                              host::Value pos = host::arg(a, 0);
                              if (!m || !c || !d || !pos.isArray() || pos.array()->size() < 2)
                                  return host::Value();
                              // Going through desktop positions makes the offset independent of
                              // the nesting: a click at {5, 8} in an area at {300, 200}, with the
                              // client area at {250, 120}, becomes {55, 88}.
                              host::PointF from = d->positionOnDesktop(), to = c->positionOnDesktop();
                              CALLCONTEXT(m,
                                          host::Value::array({(*pos.array())[0].number() + from.x - to.x,
                                                              (*pos.array())[1].number() + from.y - to.y}));
                              return host::Value();
                          }));
}

// Needed when controls change after the page was displayed: Show reuses a list that is not empty
// and would miss the new ones.
void vkTabPage::Refresh() {
    aEditControls.clear();
    collectControls();
    for (const host::ObjectRef& control : aControls)
        showControl(control);
    SetFocus();
}

// Each direction is treated separately, and one in which the drawing area is larger than the page
// keeps its position. The offset is cut to whole pixels: 405 against 200 gives 102.
void vkTabPage::CenterPage() {
    if (status() != 1 || !oDrawingArea)
        return;
    host::SizeF page = currentSize(), area = oDrawingArea->currentSize();
    host::PointF pos = oDrawingArea->currentPos();
    if (page.width >= area.width)
        pos.x = int((page.width - area.width) / 2);
    if (page.height >= area.height)
        pos.y = int((page.height - area.height) / 2);
    oDrawingArea->setPos(pos, host::Repaint::yes);
}

void vkTabPage::Activate() {
    if (auto control = TabControl())
        control->Activate(host::Value(shared_from_this()));
}

// An empty optional only asks, while a nil value inside it removes the block. A value of another
// kind is treated as a question, so it cannot displace a block already set.
host::Value vkTabPage::ActivateBlock(std::optional<host::Value> bBlock) {
    return host::swapSetting(bActivate,
                             bBlock && (bBlock->isBlock() || bBlock->isNil()) ? bBlock : std::nullopt);
}

bool vkTabPage::Center(const host::Value& lOn) {
    return host::swapSetting(lCenter, lOn.isLogical(), lOn.logical());
}

void vkTabPage::Hide(const host::Value& lTemporary) {
    if (status() != 1)
        return;
    if (aControls.empty())
        collectControls();
    // A window that holds the page among its controls (the page of an outer tab control) hides it
    // for the moment only: marked hidden, the page would not come back with that window.
    bool temporary = lTemporary.isLogical() && lTemporary.logical();
    vkStatic::Hide(temporary ? host::Value(true) : host::Value());
    for (const host::ObjectRef& control : aControls)
        hideControl(control, true);
}

void vkTabPage::Destroy() {
    if (status() != 1)
        return;
    // Hiding comes first because Hide needs a living window. The drawing area goes before the
    // page, its parent, and is released so that drawingArea would make a new one.
    Hide();
    if (oDrawingArea) {
        oDrawingArea->Hide();
        oDrawingArea->Destroy();
        oDrawingArea.reset();
    }
    vkStatic::Destroy();
    AcceleratorDestroy();
    vkNavigateDB::Destroy();
    ContainerDestroy();
}

// Only an explicit false acts on this page alone; otherwise the tab control is asked to do it.
// That path answers true even when the page has no control.
bool vkTabPage::Enable(const host::Value& lWithRider) {
    if (lWithRider.isLogical() && !lWithRider.logical())
        return enable();
    if (auto control = TabControl())
        control->Enable(host::Value(host::self(this)));
    return true;
}

bool vkTabPage::Disable(const host::Value& lWithRider) {
    if (lWithRider.isLogical() && !lWithRider.logical())
        return disable();
    if (auto control = TabControl())
        control->Disable(host::Value(host::self(this)));
    return true;
}

// Changes the flag alone and neither shows nor hides the window; Show and Create read it.
bool vkTabPage::SetActive(std::optional<bool> lOn) {
    return host::swapSetting(lActive, lOn);
}

void vkTabPage::SetCaption(const host::Value& cText) {
    if (!cText.isText())
        return;
    cCaption = cText.text();
    host::Value key = GETALTHOTKEY(cText);
    // A caption without a hot key sets 0, so the key of the previous caption stops switching to
    // this page.
    nHotkey = key.isNumber() ? int(key.number()) : 0;
}

std::string vkTabPage::SetCaptionFont(const host::Value& cText) {
    return host::swapSetting(cFont, cText.isText() && !cText.text().empty(), cText.text());
}

int vkTabPage::SetBitmap(const host::Value& nId) {
    return host::swapSetting(hBitmap, nId.isNumber(), int(nId.number()));
}

int vkTabPage::Bitmap(const host::Value& nId) {
    // Unlike SetBitmap, this takes a new bitmap only while the status is still 0.
    return host::swapSetting(hBitmap, nId.isNumber() && status() == 0, int(nId.number()));
}

// A key set here replaces the one found in the caption, until the next SetCaption works it out
// again.
int vkTabPage::Hotkey(const host::Value& nKey) {
    return host::swapSetting(nHotkey, nKey.isNumber(), int(nKey.number()));
}

int vkTabPage::FixWidth(const host::Value& n) {
    // Zero is accepted, a negative width is ignored, and fractions are cut off: 12.7 is stored as
    // 12.
    return host::swapSetting(nFixWidth, n.isNumber() && n.number() >= 0, int(n.number()));
}

host::Value vkTabPage::PageRider(const host::Value& oNewRider) {
    // The page does not own its rider, so the answer is nil once the rider is gone.
    auto rider = oRider.lock();
    host::Value previous = rider ? host::Value(rider) : host::Value();
    if (oNewRider.isObject())
        oRider = oNewRider.objectAs<vkTabRider>();
    return previous;
}

host::Value vkTabPage::PageID(const host::Value& nId) {
    // The ID is fixed while the page's window exists; pageById finds the page by it.
    return host::swapSetting(nPageID, nId.isNumber() && status() != 1, nId);
}

host::Value vkTabPage::SetRiderColor(const host::Value& aPair) {
    applyRiderColor(aRiderColor, aPair);
    return aRiderColor;
}

bool vkTabPage::CenterGroup(const host::Value& lOn) {
    return host::swapSetting(lCenterGroup, lOn.isLogical(), lOn.logical());
}

std::string vkTabPage::Title(const host::Value& cText) {
    // The old caption is copied before SetCaption overwrites it. A value that is not text changes
    // nothing, so the call then just reads the title.
    std::string previous = cCaption;
    SetCaption(cText);
    return previous;
}

bool vkTabPage::IsAppendMode(const host::Value& lOn) {
    return host::swapSetting(lAppendMode, lOn.isLogical(), lOn.logical());
}
