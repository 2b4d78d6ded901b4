// Events, keys and the close query of a dialog, and its own scroll bars.

#include <algorithm>

#include "library/dialogs/app_functions.h"
#include "library/dialogs/object_tests.h"
#include "library/dialogs/vkDialog.h"
#include "library/dialogs/window_access.h"
#include "library/dialogs/window_roles.h"
#include "platform/events/event_codes.h"
#include "platform/events/key_codes.h"
#include "platform/gui/focus.h"
#include "platform/gui/scroll_bar.h"

namespace {

constexpr int kDialogScroll = host::event::kUser + 19;
constexpr int kAltF4 = 0x50073, kCtrlF4 = 0x90073, kCtrlTab = 0x90009, kCtrlRight = 0x90027,
              kCtrlLeft = 0x90025, kEsc = 27;

}  // namespace

void vkDialog::postClose() {
    postEvent(host::event::kClose, {}, {}, shared_from_this());
}

void vkDialog::handleEvent(int nEvent, const host::Value& mp1, const host::Value& mp2) {
    if (status() != 1)
        return;
    if (lAccelerator && AcceleratorStatus() != 1)
        AcceleratorCreate();
    switch (nEvent) {
        case host::event::kKeyboard:
            if (host::Block hook = slot(host::Slot::keyboard)) {
                bXKeyboard = hook;
                setSlot(host::Slot::keyboard, {});
            }
            break;
        case host::event::kClose:
            if (bQueryClose) {
                host::Value answer = bQueryClose(self());
                if (answer.isLogical() && !answer.logical())
                    return;
            }
            lWantToClose = true;
            break;
        case host::event::kFocusLost:
        case host::event::kDisplayFocusLost:
            if (GETPARENTDIALOG(focusWindow()) != shared_from_this())
                lHasFocus = false;
            break;
        case host::event::kFocusGained:
        case host::event::kDisplayFocusGained: {
            // The event was queued when the dialog became active and is handled later. When
            // another window has taken the focus since, moving it back would start a tug of war
            // between the two windows; a field the user clicked into keeps the focus and becomes
            // the remembered control. Otherwise the remembered control gets the focus again.
            host::ObjectRef focus = focusWindow();
            bool inside = focus == shared_from_this() || GETPARENTDIALOG(focus) == shared_from_this();
            if (inside && focus != shared_from_this() && host::focusChosenByClick()) {
                lHasFocus = true;
                SetLastFocusCtrl(focus);
            } else if (inside) {
                lHasFocus = true;
                SetFocusTo({}, true);
            }
            if (auto* list = dynamic_cast<role::WindowList*>(oDynWinMenu.get());
                list && isLive(oDynWinMenu) && nAppMode == app_mode::kDialog)
                list->markWindow(self());
            break;
        }
        case kDialogScroll:
            if (mp1.isLogical() && mp1.logical())
                buildScrollBars();
            else
                removeScrollBars();
            return;
        case host::event::kResize:
            DoResize(mp1, mp2);
            if (!lFirstResize && lChildResize)
                ResizeChilds(mp1, mp2);
            lFirstResize = false;
            break;
        default:
            break;
    }
    vkBaseDialog::handleEvent(nEvent, mp1, mp2);
}

void vkDialog::removeScrollBars() {
    if (!oHScroll || !oVScroll)
        return;
    for (host::ObjectRef bar : {oHScroll, oVScroll})
        asWindow(bar)->hide();
    for (host::ObjectRef bar : {oHScroll, oVScroll})
        asWindow(bar)->destroy();
    oHScroll.reset();
    oVScroll.reset();
    showFormTop();
    lScrollMode = false;
}

void vkDialog::buildScrollBars() {
    host::SizeF area = drawingArea()->currentSize();
    host::SizeF client = toSize(windowSize(oClientArea));
    double rx = client.width - area.width + 15;
    double ry = client.height - area.height + 15;
    std::weak_ptr<vkDialog> weakSelf = self();
    auto makeBar = [&](host::ObjectRef& bar, host::PointF pos, host::SizeF size, bool vertical, double range,
                       int direction) {
        auto scrollBar = std::dynamic_pointer_cast<host::ScrollBar>(bar);
        if (!scrollBar) {
            scrollBar = host::make<host::ScrollBar>();
            scrollBar->init(drawingArea(), {}, pos, size, {}, false);
            scrollBar->type(vertical ? host::kScrollVertical : host::kScrollHorizontal);
            std::weak_ptr<host::ScrollBar> weakBar = scrollBar;
            scrollBar->setSlot(host::Slot::scroll,
                               host::Block([weakSelf, weakBar, direction](const host::Args& a) {
                                   auto dialog = weakSelf.lock();
                                   if (dialog)
                                       dialog->Scroll(host::arg(a, 0), weakBar.lock(), direction);
                                   return host::Value();
                               }));
            scrollBar->setRange({0, range});
            scrollBar->create();
            bar = scrollBar;
        } else {
            scrollBar->hide();
            scrollBar->setPos(pos, host::Repaint::no);
            scrollBar->setSize(size);
            scrollBar->setRange({0, range});
        }
    };
    // The bars' ends put the client area in the lower-left corner, where the form shows its foot.
    // A window made lower than its form before its first show (opened in a main window too small
    // for it) would open so with its first field, the focus in it, out of sight: its bars come with
    // the form where it stands, its top as the first show and a resize leave it, within their reach.
    // A slider's position p puts the client area at y = p - ry + barFoot() (Scroll) and at x = -p:
    // the form's top, where it stands at the top edge, puts the slider at the start of its range,
    // as the user reads it, and nothing lies beyond that start.
    double py = ry, px = 0;
    if (lFormFromTop) {
        host::PointF at = toPoint(windowPos(oClientArea));
        py = std::clamp(at.y + ry - barFoot(), 0.0, std::max(ry, 0.0));
        px = std::clamp(-at.x, 0.0, std::max(rx, 0.0));
    }
    makeBar(oVScroll, {area.width - 15, 15}, {15, area.height - 15}, true, ry, 2);
    nScrollPageY = ry / 4;
    std::static_pointer_cast<host::ScrollBar>(oVScroll)->setData(py);
    makeBar(oHScroll, {0, 0}, {area.width - 15, 15}, false, rx, 1);
    std::static_pointer_cast<host::ScrollBar>(oHScroll)->setData(px);
    nScrollPageX = rx / 4;
    setWindowPos(oClientArea, host::Value::array({-px, py - ry + barFoot()}));
    lScrollMode = true;
    asWindow(oHScroll)->show();
    asWindow(oVScroll)->show();
}

void vkDialog::showFormTop() {
    double area = drawingArea()->currentSize().height;
    double client = toSize(windowSize(oClientArea)).height;
    setWindowPos(oClientArea, host::Value::array({0, area - client}));
}

void vkDialog::Keyboard(int nKey) {
    if (nAppMode == app_mode::kMdiApp) {
        if (nKey == kAltF4)
            postClose();
        else
            vkBaseDialog::Keyboard(nKey);
        return;
    }
    if (nAppMode == app_mode::kSdiApp && nKey == kAltF4) {
        postClose();
        return;
    }
    // In a child window of the multiple-document application, Alt+F4 is the main window's key: the
    // child's own close key is Ctrl+F4.
    if (nKey == kAltF4)
        if (auto* app = dynamic_cast<vkDialog*>(GETAPP().get());
            app && app != this && app->nAppMode == app_mode::kMdiApp && app->isAncestorOf(this)) {
            app->postClose();
            return;
        }
    if (nKey == kCtrlTab || nKey == kCtrlRight || nKey == kCtrlLeft) {
        for (const host::ObjectRef& control : aControls)
            if (isInstance<role::TabControl>(control)) {
                postEvent(host::event::kKeyboard, nKey, {}, control);
                return;
            }
    } else if (nKey == kCtrlF4 || (nKey == kEsc && EnableFormKeys())) {
        if (lEnableClose)
            postClose();
        lEnableClose = true;
        return;
    }
    if (lAccelerator && AcceleratorKeyboard(nKey))
        return;
    vkBaseDialog::Keyboard(nKey);
    if (bXKeyboard)
        bXKeyboard(nKey, host::Value(), self());
}

void vkDialog::QueryClose() {
    if (lDestroyed)
        return;
    if (bQueryClose) {
        host::Value answer = bQueryClose(self());
        if (answer.isLogical() && answer.logical()) {
            lWantToClose = true;
            EndDialog();
        }
    }
}

void vkDialog::SetFocus(const host::ObjectRef& oCtrl) {
    if (status() != 1)
        return;
    setFocusWindow(shared_from_this());
    SetFocusTo(oCtrl ? host::Value(oCtrl) : host::Value(), true);
    oChosenFocus = oCtrl ? focusWindow() : host::ObjectRef();
}

void vkDialog::SetFocusTo(const host::Value& oCtrl, const host::Value& lSetArg) {
    if (status() != 1)
        return;
    bool lSet = lSetArg.isLogical() && lSetArg.logical();
    host::ObjectRef target = oCtrl.isObject() ? oCtrl.object() : host::ObjectRef();
    if (!target) {
        if (!lBuild || oCtrl.isNumber())
            target = GetFirstFocusCtrl();
        if (!target) {
            target = GetLastFocusCtrl();
            // A remembered control disabled or hidden since it had the focus (the key field of a
            // record just saved) takes no key: given the focus again, it would swallow every key,
            // the dialog's close keys among them. The first control that can take it gets it.
            if (target == shared_from_this() || !windowEnabled(target) || !windowVisible(target))
                target = GetFirstFocusCtrl();
        }
    }
    if (isLive(target)) {
        SetLastFocusCtrl(target);
        if (target != shared_from_this() && lSet)
            setFocusWindow(target);
    }
}
