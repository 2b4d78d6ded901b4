// Showing, resizing, scrolling and destroying a dialog.

#include <algorithm>
#include <utility>

#include "library/dialogs/app_window.h"
#include "library/dialogs/bar_places.h"
#include "library/dialogs/edit_protocol.h"
#include "library/dialogs/object_tests.h"
#include "library/dialogs/vkClientArea.h"
#include "library/dialogs/vkDialog.h"
#include "library/dialogs/vkParent.h"
#include "library/dialogs/window_access.h"
#include "library/dialogs/window_roles.h"
#include "platform/events/event_codes.h"
#include "platform/gui/scroll_bar.h"

namespace {

constexpr int kDialogScroll = host::event::kUser + 19;
constexpr int kMinimised = 1, kNormal = 3;

double n(const host::Value& a, int i) {
    return a.isArray() && int(a.array()->size()) > i ? (*a.array())[i].number() : 0;
}

// The visible controls that lie in the client area itself: only they move with it as it grows; one
// inside a group or a page keeps its place there, and that window's own place counts instead. A
// window of no size (the context menu's, until it opens) takes no room in the form.
std::vector<host::ObjectRef> formControls(const std::vector<host::ObjectRef>& controls,
                                          const host::ObjectRef& clientArea) {
    std::vector<host::ObjectRef> form;
    for (const host::ObjectRef& control : controls) {
        host::Value size = windowSize(control);
        if (windowVisible(control) && hostParent(control) == clientArea && n(size, 0) > 0 && n(size, 1) > 0)
            form.push_back(control);
    }
    return form;
}

}  // namespace

void vkDialog::Show() {
    if (status() != 1)
        return;
    std::shared_ptr<vkDialog> keep = self();
    if (lBuild || isInstance<AppWindow>(host::ObjectRef(keep))) {
        showAgain();
        return;
    }
    if (!lScatterEditCtrl) {
        aEditControls.clear();
        collectFrom(drawingArea());
        lScatterEditCtrl = true;
    }
    // Before the scrolling area is made: the controls the window's form made after its window
    // stand where its own size puts them, and only a window made smaller now keeps them at their
    // distance from its top, the lower ones below its edge for the scrolling area to reach.
    if (lEnableScroll) {
        fitInMainWindow();
        nFrameSeen = getFrameState();
        aRoomSeen = windowSize(hostParent(shared_from_this()));
    }
    aClientSize = windowSize(drawingArea());
    if (lEnableScroll)
        makeScrollArea();
    else if (nAppMode == app_mode::kDialog)
        enableDragMove();
    for (const host::ObjectRef& control : aControls) {
        auto* hidden = dynamic_cast<HideQuery*>(control.get());
        if (!hidden || !hidden->IsHidden())
            showControl(control);
    }
    show();
    if (lContext && oMenu)
        connectContextMenu();
    if (oLifetimeParent.expired() && !lModal)
        CreateDynamicWinMenu();
    if (lAccelerator && AcceleratorStatus() != 1)
        AcceleratorCreate();
    recordAnchors();
    finishFirstShow();
}

void vkDialog::showAgain() {
    if (lAccelerator && AcceleratorStatus() != 1)
        AcceleratorCreate();
    if (nAppMode == app_mode::kSdiApp && (!lScatterEditCtrl || aControls.empty())) {
        collectFrom(drawingArea());
        lScatterEditCtrl = true;
    }
    show();
    SetFocus(focusOnShow());
}

void vkDialog::makeScrollArea() {
    lFirstResize = true;
    host::Value max = GetMaxPos();
    host::Value size = windowSize(drawingArea());
    bool needScroll = false;
    for (int i = 0; i < 2; ++i)
        if (n(max, i) > n(size, i)) {
            (*size.array())[i] = n(max, i) + 15;
            needScroll = true;
        }
    // A window made lower than its form before its first show (opened maximised in a small main
    // window) kept its controls at their distance from its top edge, and the lower ones lie below
    // the drawing area: the client area reaches down to them, with room for the horizontal scroll
    // bar, or they could never be scrolled into sight.
    double below = 0, top = 0;
    for (const host::ObjectRef& control : formControls(aControls, drawingArea())) {
        below = std::max(below, -n(windowPos(control), 1));
        top = std::max(top, n(windowPos(control), 1) + n(windowSize(control), 1));
    }
    if (below > 0) {
        below += 15;
        // As high as a resize makes it, the form's height with 15 above it as below it: the client
        // area keeps its controls at their distance from its top edge when it is resized, and a
        // wider room above the form would take the lowest control under the horizontal bar then.
        (*size.array())[1] = std::max(n(size, 1), top + below + 15);
        needScroll = true;
        lFormFromTop = true;
    }
    aClientSize = size;
    auto area =
        host::make<vkClientArea>(host::Value(drawingArea()), host::Value(), host::Value::array({0, 0}), size);
    area->clipSiblings(true);
    area->Create();
    oClientArea = area;
    for (const host::ObjectRef& control : aControls)
        if (hostParent(control) == host::ObjectRef(drawingArea())) {
            asWindow(control)->setParent(area);
            if (below > 0) {
                host::Value pos = windowPos(control);
                setWindowPos(control, host::Value::array({n(pos, 0), n(pos, 1) + below}));
            }
        }
    // Every control stays where it was on the screen until the scroll bars come.
    if (below > 0)
        setWindowPos(oClientArea, host::Value::array({0, -below}));
    nFormBottom = lowestEdge();
    if (needScroll)
        postEvent(kDialogScroll, true, 0, self());
}

void vkDialog::enableDragMove() {
    std::weak_ptr<vkDialog> weakSelf = self();
    auto moveSlot = [weakSelf](int mode) {
        return host::Block([weakSelf, mode](const host::Args& a) {
            if (auto dialog = weakSelf.lock())
                dialog->HandleMove(host::arg(a, 0), mode);
            return host::Value();
        });
    };
    drawingArea()->setSlot(host::Slot::lbDown, moveSlot(1));
    drawingArea()->setSlot(host::Slot::lbUp, moveSlot(0));
    drawingArea()->setSlot(host::Slot::motion, moveSlot(2));
}

void vkDialog::connectContextMenu() {
    std::weak_ptr<host::Object> weakMenu = oMenu;
    asWindow(oClientArea)->setSlot(host::Slot::rbDown, host::Block([weakMenu](const host::Args& a) {
                                       if (auto m = weakMenu.lock(); m && dialogBars().callContext)
                                           dialogBars().callContext(m, host::arg(a, 0));
                                       return host::Value();
                                   }));
}

void vkDialog::recordAnchors() {
    host::Value dialogSize = windowSize(self());
    for (const host::ObjectRef& child : hostChildren(oClientArea))
        if (auto* anchored = dynamic_cast<vkParent*>(child.get())) {
            host::Value pos = windowPos(child), size = windowSize(child);
            anchored->OrgDistance(
                host::Value::array({n(pos, 0), n(pos, 1), n(dialogSize, 0) - (n(pos, 0) + n(size, 0)),
                                    n(dialogSize, 1) - (n(pos, 1) + n(size, 1))}));
        }
}

void vkDialog::finishFirstShow() {
    lBuild = true;
    SetFocus(focusOnShow());
    SetChangeState(nChangeState, true);
}

void vkDialog::DoResize(const host::Value& aOldSize, const host::Value& aNewSize) {
    // Only the first Show builds the dialog; a resize before it must not mark it built, or the
    // scrolling area, anchors and first focus would never be made.
    if (!lBuild)
        return;
    followFrameState();
    int frame = getFrameState();
    host::Value areaSize = windowSize(drawingArea());
    if (frame == kMinimised || (frame == kNormal && n(areaSize, 1) <= 0))
        return;
    if (auto* bar = dynamic_cast<role::DialogBar*>(oToolBar.get())) {
        BarPlace at = dialogToolBarPlace(*this, bar->barHeight());
        setWindowPos(oToolBar, host::Value::array({at.pos.x, at.pos.y}));
        setWindowSize(oToolBar, host::Value::array({at.size.width, at.size.height}));
    }
    // Measured from the top: the controls moved up when the area grew, and the room they took
    // then would otherwise be kept for good, the form shown from its bottom.
    host::Value max = lEnableScroll ? formExtent() : GetMaxPos();
    host::Value size = areaSize.deepCopy();
    for (int i = 0; i < 2; ++i)
        if (n(max, i) > n(areaSize, i))
            (*size.array())[i] = n(max, i) + 15;
    setWindowSize(oClientArea, size);
    if (lEnableScroll) {
        host::Value client = windowSize(oClientArea);
        bool raised = false;
        for (int i = 0; i < 2; ++i)
            if (n(areaSize, i) > n(aClientSize, i)) {
                (*client.array())[i] = n(areaSize, i);
                raised = true;
            }
        if (raised)
            setWindowSize(oClientArea, client);
        // The area kept the client area below its top edge as it grew, and the client area's own
        // growth then went up beyond that edge: without scroll bars to put it back, the form's top
        // rows would stay cut off by every pixel the window grew.
        showFormTop();
        client = windowSize(oClientArea);
        bool exceeds = n(areaSize, 0) < n(client, 0) || n(areaSize, 1) < n(client, 1);
        postEvent(kDialogScroll, exceeds, 0, shared_from_this());
    }
    if (bResize)
        bResize(aOldSize, aNewSize, self());
    // Giving the focus back on every resize would move it into whichever window the application
    // resized last (cascading, tiling): only a dialog that has the focus takes it back.
    if (lHasFocus)
        SetFocus();
}

void vkDialog::ResizeChilds(const host::Value& aOldSize, const host::Value& aNewSize) {
    for (const host::ObjectRef& child : hostChildren(oClientArea))
        if (auto* anchored = dynamic_cast<vkParent*>(child.get()))
            anchored->vkDoResize(aOldSize, aNewSize);
}

void vkDialog::Scroll(const host::Value& mp1, const host::ObjectRef& oScrollBar, int nDirection) {
    auto bar = std::dynamic_pointer_cast<host::ScrollBar>(oScrollBar);
    if (!bar)
        return;
    double position = n(mp1, 0);
    int command = int(n(mp1, 1));
    double step = nDirection == 1 ? nScrollStepX : nScrollStepY;
    double page = nDirection == 2 ? nScrollPageY : nScrollPageX;
    switch (command) {
        case 1:
            bar->setData(position - step);
            break;
        case 2:
            bar->setData(position + step);
            break;
        case 3:
            bar->setData(position - page);
            break;
        case 4:
            bar->setData(position + page);
            break;
        case 7: {
            host::Value pos = windowPos(oClientArea);
            // y grows upwards: the slider at the end of its range puts the client area's foot in
            // the corner (or on the horizontal bar, barFoot), and each step up lowers it, which
            // shows more of the form's top.
            if (nDirection == 2)
                (*pos.array())[1] = position - bar->range()[1] + barFoot();
            else
                (*pos.array())[0] = -position;
            setWindowPos(oClientArea, pos);
            break;
        }
        default:
            break;
    }
}

double vkDialog::lowestEdge() {
    double lowest = -1;
    for (const host::ObjectRef& control : formControls(aControls, oClientArea))
        if (lowest < 0 || n(windowPos(control), 1) < lowest)
            lowest = n(windowPos(control), 1);
    return std::max(lowest, 0.0);
}

host::Value vkDialog::formExtent() {
    double width = 0, top = 0;
    for (const host::ObjectRef& control : formControls(aControls, oClientArea)) {
        host::Value pos = windowPos(control), size = windowSize(control);
        width = std::max(width, n(pos, 0) + n(size, 0));
        top = std::max(top, n(pos, 1) + n(size, 1));
    }
    return host::Value::array({width, top - lowestEdge() + nFormBottom});
}

host::Value vkDialog::GetMaxPos() {
    double x = 0, y = 0;
    for (const host::ObjectRef& control : aControls) {
        if (!windowVisible(control))
            continue;
        host::Value pos = windowPos(control), size = windowSize(control);
        x = std::max(x, n(pos, 0) + n(size, 0));
        y = std::max(y, n(pos, 1) + n(size, 1));
    }
    return host::Value::array({x, y});
}

void vkDialog::Destroy() {
    if (status() != 1)
        return;
    std::shared_ptr<vkDialog> keep = self();
    lDestroyed = true;
    // Each child unregisters itself from this list while it is destroyed: walk a copy.
    std::vector<std::shared_ptr<vkDialog>> children = aChildDlg;
    for (const auto& child : children) {
        child->hide();
        child->Destroy();
    }
    aChildDlg.clear();
    if (auto parentDialog = oLifetimeParent.lock())
        parentDialog->UnregisterChildDialog(keep);
    if (oDynWinMenu)
        if (auto* list = dynamic_cast<role::WindowList*>(oDynWinMenu.get()))
            list->removeWindow(keep);
    if (nAppMode == app_mode::kDialogApp)
        if (auto app = std::dynamic_pointer_cast<DialogApplication>(oDlgApp.lock())) {
            app->Destroy();
            oDlgApp.reset();
        }
    // A modal dialog ended or destroyed before its run (EndDialog on it, its own set-up failing)
    // leaves the window it disabled when it was made: nothing else would enable that window again,
    // and it would take no key and no click for the rest of the session.
    if (std::exchange(lActDisabled, false))
        if (host::ObjectRef active = oActDlg.lock(); isLive(active))
            asWindow(active)->enable();
    hide();
    vkBaseDialog::Destroy();
    AcceleratorDestroy();
    ContainerDestroy();
    oDynWinMenu.reset();
    // The bars went down with the window; holding them would keep their threads' items alive.
    oStatusbar.reset();
    oToolBar.reset();
    oMenu.reset();
    // Nothing stored on the dialog may keep a cycle alive.
    bQueryClose = {};
    bXKeyboard = {};
    bChangeState = {};
    bResize = {};
}
