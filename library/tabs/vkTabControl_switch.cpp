// Choosing the active rider and page, and the keys that switch pages.

#include "library/tabs/object_lists.h"
#include "library/tabs/tab_events.h"
#include "library/tabs/vkTabControl.h"
#include "library/tabs/vkTabPage.h"
#include "library/tabs/vkTabRider.h"
#include "platform/events/event_queue.h"
#include "platform/gui/focus.h"

namespace {

constexpr int kCtrlLeft = 589861, kCtrlRight = 589863, kCtrlTab = 589833, kTab = 9;

std::shared_ptr<vkTabRider> riderIn(const host::Value& v) {
    return v.isObject() ? v.objectAs<vkTabRider>() : nullptr;
}

// Three inclusive ranges of 26, 10 and 12 key codes. Keyboard looks for a page's hot key only
// within these, so a page with a hot key outside them is not reached by it.
bool isAltHotKey(int key) {
    return (key >= 327745 && key <= 327770) || (key >= 327728 && key <= 327737) ||
           (key >= 327792 && key <= 327803);
}

}  // namespace

// Walks forward from the active rider, wraps at the end and skips disabled riders. With three
// riders, the third active and the first disabled, it tries 1, then 2. If no other rider is
// enabled the active one comes back, which Keyboard takes as nothing to do.
host::Value vkTabControl::GetNextRider() const {
    int n = lengthOf(aTabRider);
    if (n == 0)
        return {};
    int p = findObject(aTabRider, oActiveRider);
    int i = p >= n ? 1 : p + 1;
    while (i != p) {
        if (auto rider = riderIn(entryAt(aTabRider, i)); rider && rider->isEnabled())
            return entryAt(aTabRider, i);
        i = i >= n ? 1 : i + 1;
        // Without an active rider p is 0, a value i never takes, so the loop needs this second end
        // once it has come round to its start.
        if (p == 0 && i == 1)
            break;
    }
    return oActiveRider;
}

// The mirror of GetNextRider: it walks backwards and wraps from 1 to n. Without an active rider it
// starts at the last one and stops when it gets back there.
host::Value vkTabControl::GetPreviousRider() const {
    int n = lengthOf(aTabRider);
    if (n == 0)
        return {};
    int p = findObject(aTabRider, oActiveRider);
    int i = p <= 1 ? n : p - 1;
    while (i != p) {
        if (auto rider = riderIn(entryAt(aTabRider, i)); rider && rider->isEnabled())
            return entryAt(aTabRider, i);
        i = i <= 1 ? n : i - 1;
        if (p == 0 && i == n)
            break;
    }
    return oActiveRider;
}

host::Value vkTabControl::SetActiveRider(const host::Value& oRider) {
    host::Value previous = oActiveRider;
    if (!oRider.isObject())
        return previous;
    auto old = riderIn(oActiveRider);
    // Activating the rider that is already active must not shrink it: the two pixels would be
    // taken off again with every call.
    if (old && old.get() != oRider.object().get()) {
        host::PostAppEvent(kRiderDeactivate, host::Value(0), host::Value(), old);
        host::SizeF size = old->currentSize();
        size.width -= 2;
        size.height -= 2;
        if (lTopPosition) {
            old->setSize(size, host::Repaint::yes);
        } else {
            host::PointF pos = old->currentPos();
            // The height loses two pixels and the origin gains two, so the far edge stays put: y
            // 10 with height 24 becomes y 12 with height 22, both ending at 34. The rider is
            // hidden meanwhile, so the move and the resize are not seen separately.
            pos.y += 2;
            old->Hide();
            old->setPos(pos, host::Repaint::no);
            old->setSize(size, host::Repaint::yes);
        }
        old->Show();
    }
    int n = findObject(aTabRider, oRider);
    if (n > 0) {
        oActiveRider = oRider;
        // The page is found through the shared position in the two lists; its active flag must be
        // set before vkTabPage::Show will display it.
        oActivePage = entryAt(aTabPage, n);
        if (auto page = oActivePage.isObject() ? oActivePage.objectAs<vkTabPage>() : nullptr)
            page->SetActive(true);
    }
    return previous;
}

void vkTabControl::Activate(const host::Value& selectorArg, const host::Value& lFocusArg) {
    // Before the control is created there is nothing to switch, so the selector is kept in
    // aFirstItem instead.
    if (status() != 1) {
        aFirstItem = selectorArg;
        return;
    }
    host::Value selector = selectorArg;
    if (selector.isNumber()) {
        host::Value page = pageById(selector);
        if (page.isObject())
            selector = page;
    }
    host::Value row, col;
    if (selector.isObject() && selector.objectAs<vkTabPage>()) {
        host::Value place = GetPagePosition(selector);
        // A page without a rider here (added since the riders were built, or another control's)
        // has no place to show: falling back to the first rider would show a page nobody asked for.
        if (lengthOf(place) < 2)
            return;
        row = entryAt(place, 1);
        col = entryAt(place, 2);
    } else if (selector.isArray()) {
        row = entryAt(selector, 1);
        col = entryAt(selector, 2);
    } else if (selector.isNumber()) {
        row = host::Value(1);
        col = selector;
    }
    int r = row.isNumber() ? int(row.number()) : 1;
    int c = col.isNumber() ? int(col.number()) : 1;
    bool lFocus = lFocusArg.isLogical() && lFocusArg.logical();
    // The same fallback as in GetPage: a bad row leads to the first rider of row 1, a bad column
    // to the first rider of its row. Without any rider nothing is activated.
    if (r < 1 || r > nRowCnt) {
        r = 1;
        c = 1;
        if (nRowCnt < 1)
            return;
    }
    host::Value riders = entryAt(aTabRow, r);
    if (c < 1 || c > lengthOf(riders)) {
        c = 1;
        if (lengthOf(riders) < 1)
            return;
    }
    host::Value target = entryAt(riders, c);
    EnablePage(target);
    auto rider = riderIn(target);
    rider->Activate();
    if (lFocus)
        host::PostAppEvent(host::event::kFocusGained, host::Value(), host::Value(), rider);
}

void vkTabControl::Keyboard(int nKey) {
    if (nKey == kCtrlRight || nKey == kCtrlLeft || nKey == kCtrlTab) {
        // Ctrl+Tab is the next page too. The dialog hands these keys to the control and ends its
        // own handling; passed back up they would come round again for ever.
        host::Value rider = nKey == kCtrlLeft ? GetPreviousRider() : GetNextRider();
        // The wrapped array lets findObject compare by object, so a lone enabled rider is not
        // activated a second time.
        if (auto r = riderIn(rider); r && findObject(host::Value::array({oActiveRider}), rider) == 0)
            r->Activate();
        return;
    } else if (isAltHotKey(nKey)) {
        // The search starts behind the active page and wraps: with five pages and the third active
        // it tries 4, 5, 1, 2. Pages sharing a hot key are thus reached in turn by pressing it
        // repeatedly. With no active page p is 0 and the first loop covers the whole list.
        int p = findObject(aTabPage, oActivePage);
        int n = lengthOf(aTabPage);
        auto matches = [&](int i) {
            auto page =
                entryAt(aTabPage, i).isObject() ? entryAt(aTabPage, i).objectAs<vkTabPage>() : nullptr;
            return page && page->Hotkey() == nKey && page->isEnabled();
        };
        int found = 0;
        for (int i = p + 1; i <= n && !found; ++i)
            if (matches(i))
                found = i;
        for (int i = 1; i < p && !found; ++i)
            if (matches(i))
                found = i;
        if (found) {
            Activate(entryAt(aTabPage, found));
            return;
        }
    } else if (nKey == kTab) {
        // Tab activates the current rider again; only without one does the key go on to the
        // static.
        if (auto r = riderIn(oActiveRider)) {
            r->Activate();
            return;
        }
    }
    vkStatic::Keyboard(nKey);
}

void vkTabControl::handleEvent(int code, const host::Value& mp1, const host::Value& mp2) {
    if (status() != 1)
        return;
    switch (code) {
        case host::event::kFocusLost:
        case host::event::kDisplayFocusLost:
            if (auto r = riderIn(oActiveRider))
                host::PostAppEvent(kRiderDeactivate, host::Value(), host::Value(), r);
            break;
        case host::event::kFocusGained:
        case host::event::kDisplayFocusGained:
            // The control does not keep the focus it gains but hands it to the active rider, so
            // that the rider gets the keys.
            if (auto r = riderIn(oActiveRider))
                host::SetAppFocus(r);
            break;
        default:
            break;
    }
    vkStatic::handleEvent(code, mp1, mp2);
    // The frame goes over the strip's own look, which would cover it.
    if (code == host::event::kPaint)
        PaintPageFrame();
}

// The focus goes to the control's own window first; the focus event that follows lets handleEvent
// pass it on to the active rider.
void vkTabControl::SetFocus() {
    if (status() == 1)
        host::SetAppFocus(selfWindow());
}
