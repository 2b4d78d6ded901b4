// Enabling and disabling the control and single pages, before and after the riders exist.

#include "library/tabs/object_lists.h"
#include "library/tabs/vkTabControl.h"
#include "library/tabs/vkTabPage.h"
#include "library/tabs/vkTabRider.h"

namespace {

std::shared_ptr<vkTabRider> riderIn(const host::Value& v) {
    return v.isObject() ? v.objectAs<vkTabRider>() : nullptr;
}

std::shared_ptr<vkTabPage> pageIn(const host::Value& v) {
    return v.isObject() ? v.objectAs<vkTabPage>() : nullptr;
}

}  // namespace

// A number is first turned into its page. A page must be in the control's list, and its rider may
// still be nil, which callers take as "no rider yet"; for a rider, `page` stays nil. Callers
// handle a nil address before they come here.
bool vkTabControl::riderOf(const host::Value& oItemArg, host::Value& rider, host::Value& page) const {
    host::Value oItem = oItemArg;
    if (oItem.isNumber()) {
        oItem = pageById(oItem);
        if (oItem.isNil())
            return false;
    }
    if (pageIn(oItem)) {
        if (findObject(aTabPage, oItem) == 0)
            return false;
        rider = GetPageRider(oItem);
        page = oItem;
        return true;
    }
    if (riderIn(oItem)) {
        rider = oItem;
        return true;
    }
    return false;
}

bool vkTabControl::Disable(const host::Value& address) {
    if (status() != 1)
        return false;
    // With no address DisablePage passes over the active rider, and the control itself is disabled
    // afterwards.
    bool result = DisablePage(address);
    if (result && address.isNil())
        disable();
    return result;
}

bool vkTabControl::Enable(const host::Value& address) {
    if (status() != 1)
        return false;
    if (!isEnabled())
        enable();
    return EnablePage(address);
}

bool vkTabControl::DisablePage(const host::Value& oItem) {
    if (oItem.isNil()) {
        for (const host::Value& r : *aTabRider.array()) {
            auto rider = riderIn(r);
            // The active rider is wrapped in a list so that findObject can compare the two. With
            // riders A, B and C and A active, B and C are disabled and listed.
            if (!rider || findObject(host::Value::array({oActiveRider}), r) > 0)
                continue;
            // Listed once only: enabling the page takes one entry away.
            if (findObject(aDisable, r) == 0)
                appendTo(aDisable, r);
            rider->Disable();
            if (auto page = rider->TabPage())
                page->Disable(host::Value(false));
        }
        return true;
    }
    host::Value r, p;
    if (!riderOf(oItem, r, p))
        return false;
    auto rider = riderIn(r);
    // Without a rider there is nothing to disable yet, so the page waits in aPreDisable until
    // CreateTabRider passes it here again.
    if (!rider) {
        if (findObject(aPreDisable, p) == 0)
            appendTo(aPreDisable, p);
        return true;
    }
    bool disabled = rider->Disable();
    if (auto page = rider->TabPage())
        page->Disable(host::Value(false));
    // A rider already listed, or one that refused, ends here before the focus is touched.
    if (findObject(aDisable, r) > 0 || !disabled)
        return true;
    appendTo(aDisable, r);
    // A disabled rider must not stay in front: it gives up the active state, and the focus given
    // to the next enabled rider brings that one's page forward.
    if (findObject(host::Value::array({oActiveRider}), r) > 0) {
        rider->SetActive(false);
        if (auto next = riderIn(GetNextRider()))
            next->SetFocus();
    }
    return disabled;
}

bool vkTabControl::EnablePage(const host::Value& oItem) {
    if (oItem.isNil()) {
        // Walks the disabled list, not all riders, so one that was never disabled is left alone.
        // The list is replaced after the loop because the loop is reading it.
        for (const host::Value& r : *aDisable.array()) {
            auto rider = riderIn(r);
            if (!rider)
                continue;
            rider->Enable();
            if (auto page = rider->TabPage())
                page->Enable(host::Value(false));
        }
        aDisable = host::Value::array({});
        return true;
    }
    host::Value r, p;
    if (!riderOf(oItem, r, p))
        return false;
    auto rider = riderIn(r);
    if (!rider) {
        removeFirst(aPreDisable, p);
        return true;
    }
    // The page and the list follow only when the rider accepted, which keeps aDisable in step with
    // the riders' real state.
    if (rider->Enable()) {
        if (auto page = rider->TabPage())
            page->Enable(host::Value(false));
        removeFirst(aDisable, r);
    }
    return true;
}
