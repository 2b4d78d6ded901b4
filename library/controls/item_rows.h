#pragma once
// The rows the list and combo boxes are given: each a display text and a value. The boxes keep
// them themselves, so that rows given before Create reach the host list when it is made.

#include <optional>
#include <string>
#include <vector>

#include "platform/core/value.h"

struct ItemRow {
    std::string display;
    host::Value value;
};

// The text a row shows for a value: a text as it is, anything else converted.
std::string displayText(const host::Value& v);

// The row of one item: a {display, value} pair, or a text that is both; nothing for anything else.
std::optional<ItemRow> itemRow(const host::Value& xItem);

// The rows of what AddItem is given: a text, or a non-empty list of texts or of {display, value}
// pairs, the first element deciding which; in a list of pairs an element that is no pair is both.
std::vector<ItemRow> itemRows(const host::Value& xItem);
