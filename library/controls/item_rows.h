#pragma once
// The rows the list and combo boxes are given: each a display text and a value. The boxes keep
// them themselves, so that rows given before Create reach the host list when it is made.

#include <optional>
#include <string>
#include <vector>

#include "platform/core/value.h"

namespace host {
class ListBox;
}

struct ItemRow {
    std::string display;
    host::Value value;
};

// The text a row shows for a value: a text as it is, anything else converted.
std::string displayText(const host::Value& v);

// The rows a list or combo box keeps, numbered from 1: the display texts (aDisplay) and the values
// (aData).
class ItemRowList {
public:
    // The row's display text or value; "" or nothing for a number that is no row.
    std::string GetItem(const host::Value& nPos) const;
    host::Value GetItemData(const host::Value& nPos) const;

protected:
    int rowCount() const { return int(aDisplay.size()); }
    // A whole number from `from` to the row count.
    bool isRow(const host::Value& n, int from = 1) const;
    void clearRows();
    // Keeps a row before the 0-based index `at`; removes row pos.
    void storeRow(std::size_t at, const ItemRow& row);
    void eraseRow(int pos);
    // Replaces row pos by a {display, value} pair or by any other value as both. False, with
    // nothing replaced, for a list too short to be a pair or when `shown` (the host list once
    // created, else null) refuses the row.
    bool replaceRow(int pos, const host::Value& xItem, host::ListBox* shown);

    std::vector<std::string> aDisplay;
    host::Array aData;
};

// The row of one item: a {display, value} pair, or a text that is both; nothing for anything else.
std::optional<ItemRow> itemRow(const host::Value& xItem);

// The rows of what AddItem is given: a text, or a non-empty list of texts or of {display, value}
// pairs, the first element deciding which; in a list of pairs an element that is no pair is both.
std::vector<ItemRow> itemRows(const host::Value& xItem);
