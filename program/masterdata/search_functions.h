#pragma once
// The record search's two functions on the selected work area: the one-line text of a record, and
// the move to the last record whose key begins with a prefix.

#include <optional>
#include <string>

#include "platform/core/value.h"

namespace host::db {
class CollationTable;
}

namespace vorovoz {

// The values of the named fields of the current record as text (ASSTRING: text fields at their
// full width), joined by " │ " (code page 850's vertical line between two blanks).
std::string RECORDTOSTRING(const host::Value& aFields);

// Soft-seeks the key whose last character is followed by its successor in the controlling order's
// own order of characters (the engine's collation over the table's code page) and steps one record
// back: the last record whose key is less than that. False, and nothing moves, without a
// controlling order.
bool DBSEEKLAST(const std::string& cKey);

// The key following every key that begins with cKey in the order; none when cKey is made of the
// order's greatest character alone (nothing follows it: the last record of the order is the one
// sought). An empty key gives the single character of code 1.
std::optional<std::string> successorKey(const std::string& cKey, const host::db::CollationTable& order);

}  // namespace vorovoz
