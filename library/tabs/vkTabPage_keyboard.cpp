// The page's event handling and keys: page switching keys go to the tab control, the page's own
// keyboard manager takes its controls' keys, and Tab leaves the page for the dialog's next control.

#include <algorithm>

#include "library/dialogs/vkDialog.h"
#include "library/dialogs/window_access.h"
#include "library/tabs/tab_events.h"
#include "library/tabs/vkTabControl.h"
#include "library/tabs/vkTabDrawArea.h"
#include "library/tabs/vkTabPage.h"
#include "platform/core/swap_setting.h"
#include "platform/events/event_queue.h"
#include "platform/gui/focus.h"

namespace {

// Routes the page's events and keys. handleEvent ignores everything until the status is 1, then
// sets up the accelerator if needed, moves the focus or the scroll bars, and passes most events on
// to the base class. Keyboard offers a key in a fixed order to the tab control, leavePage, the
// accelerator, the tab control again for rider hot keys, and last the base class and the user's
// block; the first taker ends the chain. The clipboard commands bypass this chain and go to the
// remembered control.
constexpr int kTab = 9, kShiftTab = 0x20009;
constexpr int kCtrlLeft = 589861, kCtrlRight = 589863;
constexpr int kCopy = 3, kCut = 24, kPaste = 22;

// Three inclusive ranges of 26, 10 and 12 key codes; 327770 still belongs to the first, 327771 to
// none.
bool isRiderHotKey(int nKey) {
    return (nKey >= 327745 && nKey <= 327770) || (nKey >= 327728 && nKey <= 327737) ||
           (nKey >= 327792 && nKey <= 327803);
}

// Also demands status 1, unlike the function of the same name in vkTabPage_focus.cpp; each is
// local to its file.
bool canTakeFocus(const host::ObjectRef& o) {
    return windowEnabled(o) && windowVisible(o) && windowStatus(o) == 1;
}

}  // namespace

void vkTabPage::handleEvent(int code, const host::Value& mp1, const host::Value& mp2) {
    if (status() != 1)
        return;
    if (lAccelerator && AcceleratorStatus() != 1)
        AcceleratorCreate();
    switch (code) {
        case host::event::kKeyboard:
            // A handler found in the keyboard slot moves to bXKeyboard, replacing the block there,
            // so that Keyboard runs it last and only for keys nobody took before.
            if (host::Block hook = slot(host::Slot::keyboard)) {
                bXKeyboard = hook;
                setSlot(host::Slot::keyboard, {});
            }
            break;
        case host::event::kPaint:
            if (auto control = TabControl())
                host::PostAppEvent(host::event::kPaint, mp1, mp2, control);
            break;
        case kTabFocus:
        case host::event::kLeftDown:
            host::SetAppFocus(selfWindow());
            break;
        case host::event::kFocusGained: {
            // The page is reported first and SetFocusTo reports the control found afterwards, so
            // the host ends up remembering the control.
            if (ControlHost* host = controlHost(GetParent()))
                host->rememberFocus(shared_from_this());
            if (oDrawingArea)
                host::SetAppFocus(oDrawingArea);
            // False keeps the focus on the drawing area: the call only renews the focus memory and
            // scrolls.
            SetFocusTo(host::Value(), host::Value(false));
            break;
        }
        case kPageShown:
            if (mp1.isLogical() && mp1.logical())
                buildScrollBars();
            else
                removeScrollBars();
            // The base class does not see this event.
            return;
        default:
            break;
    }
    vkStatic::handleEvent(code, mp1, mp2);
}

void vkTabPage::Keyboard(int nKey) {
    auto control = TabControl();
    // Without a tab control these keys fall through to the steps below.
    if ((nKey == kCtrlLeft || nKey == kCtrlRight) && control) {
        control->Keyboard(nKey);
        return;
    }
    if ((nKey == kTab || nKey == kShiftTab) && leavePage(nKey == kTab))
        return;
    if (lAccelerator && AcceleratorKeyboard(nKey))
        return;
    if (isRiderHotKey(nKey) && control) {
        control->Keyboard(nKey);
        return;
    }
    vkStatic::Keyboard(nKey);
    if (bXKeyboard.isBlock())
        bXKeyboard.block()(nKey, host::Value(), host::Value(shared_from_this()));
}

bool vkTabPage::leavePage(bool lForward) {
    // Going round inside the page would trap the keyboard user on it: past its last tab stop (before
    // its first) the focus goes on to the dialog's control after (before) the tab control.
    host::ObjectRef current = GetCurrentCtrl();
    host::ObjectRef edge = lForward ? GetLastTabstop() : GetFirstTabstop();
    auto control = TabControl();
    // With tab stops A, B and C, Tab leaves only from C and Shift+Tab only from A; elsewhere false
    // lets Keyboard go on to the accelerator.
    if (!edge || current != edge || !control)
        return false;
    auto* dialog = dynamic_cast<vkDialog*>(control->GetParent().get());
    if (!dialog)
        return false;
    const std::vector<host::ObjectRef>& stops = dialog->TabStopOrder();
    host::Value all = dialog->GetAllControls();
    // The tab control's place is sought among all controls, because it need not be a tab stop
    // itself.
    std::vector<host::ObjectRef> order;
    for (const host::Value& c : *all.array())
        if (c.isObject())
            order.push_back(c.object());
    auto at = std::find(order.begin(), order.end(), std::static_pointer_cast<host::Object>(control));
    if (at == order.end())
        return false;
    auto isStop = [&](const host::ObjectRef& c) {
        return std::find(stops.begin(), stops.end(), c) != stops.end() && canTakeFocus(c);
    };
    host::ObjectRef target;
    if (lForward) {
        // In the order A, T, B, C with T the tab control and B no stop, the search finds C. If C
        // is disabled, it wraps round to A. If nothing fits, the second search ends at T itself,
        // which means no target.
        auto next = std::find_if(at + 1, order.end(), isStop);
        if (next == order.end())
            next = std::find_if(order.begin(), at, isStop);
        if (next != at)
            target = *next;
    } else {
        // A reverse iterator made from a position points to the element before it, so this starts
        // just before the tab control; the one made from at + 1 points to the tab control and
        // marks the end of the wrapped search.
        auto before = std::find_if(std::make_reverse_iterator(at), order.rend(), isStop);
        if (before == order.rend())
            before = std::find_if(order.rbegin(), std::make_reverse_iterator(at + 1), isStop);
        if (before != std::make_reverse_iterator(at + 1))
            target = *before;
    }
    // An empty target also ends here, and the key stays with the page.
    auto window = std::dynamic_pointer_cast<host::Window>(target);
    if (!window)
        return false;
    dialog->SetLastFocusCtrl(target);
    host::SetAppFocus(window);
    return true;
}

host::Value vkTabPage::XKeyboard(const host::Value& bBlock) {
    // Nil is valid here, unlike for PageInitBlock.
    return host::swapSetting(bXKeyboard, bBlock.isBlock() || bBlock.isNil(), bBlock);
}

host::Value vkTabPage::DefaultButton(const host::Value& oButton) {
    host::ObjectRef previous = setDefaultButton(oButton.isObject() ? oButton.object() : nullptr);
    return previous ? host::Value(previous) : host::Value();
}

namespace {

// The page's own commands run the control's key handling at once rather than through the queue.
// Without a control of its own the page has nothing marked: the key goes nowhere.
void keyToControl(const host::Value& oCtrl, const vkTabPage* page, int nKey) {
    if (!oCtrl.isObject() || oCtrl.object().get() == page || windowStatus(oCtrl.object()) != 1)
        return;
    if (auto* window = dynamic_cast<host::Window*>(oCtrl.object().get()))
        window->Keyboard(nKey);
}

}  // namespace

void vkTabPage::CopyMarked() {
    // Works on the remembered control, so the command reaches it even while the focus is
    // elsewhere.
    keyToControl(GetLastFocusCtrl(), this, kCopy);
}

void vkTabPage::CutMarked() {
    keyToControl(GetLastFocusCtrl(), this, kCut);
}

void vkTabPage::PasteMarked() {
    keyToControl(GetLastFocusCtrl(), this, kPaste);
}

void vkTabPage::turnPage(int nKey) {
    // Posted, so the tab control gets the key only after the current handler has returned.
    if (auto control = TabControl())
        postEvent(host::event::kKeyboard, nKey, host::Value(), control);
}
