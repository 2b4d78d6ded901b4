/*
 * Turns the items given to list and combo boxes into rows and keeps them in two parallel arrays,
 * display texts and values. itemRow and itemRows do the conversion, and the ItemRowList methods
 * store, replace and remove. Both arrays must change together, since rowCount looks only at the
 * display texts while GetItemData reads the values under the same index.
 */
#include "library/controls/item_rows.h"

#include "library/base/conversions.h"
#include "platform/gui/list_box.h"

namespace {

// A longer list passes too; pairRow reads its first two elements and ignores the rest.
bool isPair(const host::Value& v) {
    return v.isArray() && v.array()->size() >= 2;
}

ItemRow pairRow(const host::Value& pair) {
    const host::Array& a = *pair.array();
    return {displayText(a[0]), a[1]};
}

}  // namespace

std::string ItemRowList::GetItem(const host::Value& nPos) const {
    return isRow(nPos) ? aDisplay[std::size_t(nPos.number() - 1)] : std::string();
}

host::Value ItemRowList::GetItemData(const host::Value& nPos) const {
    return isRow(nPos) ? aData[std::size_t(nPos.number() - 1)] : host::Value();
}

// The comparison with int refuses fractions: 2.5 becomes 2 and is no row. With three rows, 0
// passes only when from is 0.
bool ItemRowList::isRow(const host::Value& n, int from) const {
    return n.isNumber() && n.number() == int(n.number()) && n.number() >= from && n.number() <= rowCount();
}

void ItemRowList::clearRows() {
    aDisplay.clear();
    aData.clear();
}

// An index equal to the row count appends.
void ItemRowList::storeRow(std::size_t at, const ItemRow& row) {
    aDisplay.insert(aDisplay.begin() + long(at), row.display);
    aData.insert(aData.begin() + long(at), row.value);
}

// The position counts from 1 and must be a row, as nothing is checked here.
void ItemRowList::eraseRow(int pos) {
    aDisplay.erase(aDisplay.begin() + (pos - 1));
    aData.erase(aData.begin() + (pos - 1));
}

bool ItemRowList::replaceRow(int pos, const host::Value& xItem, host::ListBox* shown) {
    host::Value display, value;
    if (xItem.isArray()) {
        // A list too short to be a pair replaces nothing, so it must not answer success.
        if (xItem.array()->size() < 2)
            return false;
        display = (*xItem.array())[0];
        value = (*xItem.array())[1];
    } else {
        display = value = xItem;
    }
    // A row the host list refused stays as it was, and the caller is told so.
    if (shown && !shown->setItem(pos, displayText(display)))
        return false;
    aDisplay[std::size_t(pos - 1)] = displayText(display);
    aData[std::size_t(pos - 1)] = value;
    return true;
}

std::string displayText(const host::Value& v) {
    return v.isText() ? v.text() : ASSTRING(v);
}

std::optional<ItemRow> itemRow(const host::Value& xItem) {
    if (isPair(xItem))
        return pairRow(xItem);
    if (xItem.isText())
        return ItemRow{xItem.text(), xItem};
    return std::nullopt;
}

std::vector<ItemRow> itemRows(const host::Value& xItem) {
    if (xItem.isText())
        return {ItemRow{xItem.text(), xItem}};
    std::vector<ItemRow> rows;
    if (!xItem.isArray() || xItem.array()->empty())
        return rows;
    // The first element decides for the whole list: after a plain text, a later pair is not split
    // but converted to text as one item.
    bool pairs = isPair(xItem.array()->front());
    for (const host::Value& item : *xItem.array())
        rows.push_back(pairs && isPair(item) ? pairRow(item) : ItemRow{displayText(item), item});
    return rows;
}
