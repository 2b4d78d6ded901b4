// Finding pages and riders by the ways a page is addressed.

#include "library/tabs/object_lists.h"
#include "library/tabs/vkTabControl.h"
#include "library/tabs/vkTabPage.h"
#include "library/tabs/vkTabRider.h"

namespace {

bool isPage(const host::Value& v) {
    return v.isObject() && v.objectAs<vkTabPage>() != nullptr;
}

bool isRider(const host::Value& v) {
    return v.isObject() && v.objectAs<vkTabRider>() != nullptr;
}

}  // namespace

// Only numeric IDs take part, and the first match in page order wins, so of two pages sharing an
// ID the later one is never found here. A nil value answers that no page matched.
host::Value vkTabControl::pageById(const host::Value& nId) const {
    for (const host::Value& page : *aTabPage.array()) {
        auto p = page.isObject() ? page.objectAs<vkTabPage>() : nullptr;
        if (!p)
            continue;
        host::Value id = p->PageID();
        if (id.isNumber() && id.number() == nId.number())
            return page;
    }
    return {};
}

// aTabPage and aTabRider run in parallel: the rider at position n belongs to the page at position
// n. Positions count from 1, which leaves 0 to mean not found. Any change to one list has to keep
// the other in step.
host::Value vkTabControl::GetPageRider(const host::Value& oPage) const {
    int pos = findObject(aTabPage, oPage);
    return pos > 0 ? entryAt(aTabRider, pos) : host::Value();
}

host::Value vkTabControl::GetRiderPage(const host::Value& oRider) const {
    if (!isRider(oRider))
        return {};
    int pos = findObject(aTabRider, oRider);
    return pos > 0 ? entryAt(aTabPage, pos) : host::Value();
}

// Answers {row, column}, both counted from 1, or an empty array for a page without a rider in any
// row. Activate tests the length of this answer before it reads the entries.
host::Value vkTabControl::GetPagePosition(const host::Value& oPageArg) {
    host::Value result = host::Value::array({});
    host::Value oPage = oPageArg.isNumber() ? pageById(oPageArg) : oPageArg;
    host::Value rider = GetPageRider(oPage);
    if (!rider.isObject())
        return result;
    for (int row = 1; row <= lengthOf(aTabRow); ++row) {
        int col = findObject(entryAt(aTabRow, row), rider);
        if (col > 0)
            return host::Value::array({row, col});
    }
    return result;
}

host::Value vkTabControl::GetPage(const host::Value& uVal) {
    // The caller gets a copy of the list, so adding or removing entries in it leaves the control's
    // own pages alone.
    if (uVal.isNil())
        return host::Value::array(host::Array(*aTabPage.array()));
    // A number is tried as a page ID first and only then as a column of row 1. With no page of ID
    // 3, the value 3 means the third rider of the first row.
    if (uVal.isNumber()) {
        host::Value page = pageById(uVal);
        if (page.isObject())
            return page;
    }
    host::Value row, col;
    if (uVal.isArray()) {
        row = entryAt(uVal, 1);
        col = entryAt(uVal, 2);
    } else if (uVal.isNumber()) {
        row = host::Value(1);
        col = uVal;
    }
    int r = row.isNumber() ? int(row.number()) : 1;
    int c = col.isNumber() ? int(col.number()) : 1;
    // A bad row resets the column as well, a bad column only itself: with two rows, {5, 3} becomes
    // {1, 1}, while {2, 99} becomes {2, 1}. Where there is no rider to fall back on, the control
    // itself is the answer.
    if (r < 1 || r > nRowCnt) {
        r = 1;
        c = 1;
        if (nRowCnt < 1)
            return host::Value(shared_from_this());
    }
    host::Value riders = entryAt(aTabRow, r);
    if (c < 1 || c > lengthOf(riders)) {
        c = 1;
        if (lengthOf(riders) < 1)
            return host::Value(shared_from_this());
    }
    return GetRiderPage(entryAt(riders, c));
}

bool vkTabControl::IsEnabled(const host::Value& oItem) {
    if (oItem.isNil())
        return isEnabled();
    host::Value item = oItem.isNumber() ? pageById(oItem) : oItem;
    if (auto page = isPage(item) ? item.objectAs<vkTabPage>() : nullptr)
        return page->isEnabled();
    if (auto rider = isRider(item) ? item.objectAs<vkTabRider>() : nullptr)
        return rider->isEnabled();
    return false;
}

bool vkTabControl::IsVisible(const host::Value& oItem) {
    if (oItem.isNil())
        return isVisible();
    host::Value item = oItem.isNumber() ? pageById(oItem) : oItem;
    if (auto page = isPage(item) ? item.objectAs<vkTabPage>() : nullptr)
        return page->isVisible();
    if (auto rider = isRider(item) ? item.objectAs<vkTabRider>() : nullptr)
        return rider->isVisible();
    return false;
}
