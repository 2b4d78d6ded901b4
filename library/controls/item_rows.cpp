#include "library/controls/item_rows.h"

#include "library/base/conversions.h"

namespace {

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

bool ItemRowList::isRow(const host::Value& n, int from) const {
    return n.isNumber() && n.number() == int(n.number()) && n.number() >= from && n.number() <= rowCount();
}

void ItemRowList::clearRows() {
    aDisplay.clear();
    aData.clear();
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
    bool pairs = isPair(xItem.array()->front());
    for (const host::Value& item : *xItem.array())
        rows.push_back(pairs && isPair(item) ? pairRow(item) : ItemRow{displayText(item), item});
    return rows;
}
