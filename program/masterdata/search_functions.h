#pragma once
// The record search's two functions on the selected work area: the one-line text of a record, and
// the move to the last record whose key begins with a prefix.

#include <optional>
#include <string>

#include "platform/core/value.h"

namespace vorovoz {

// The values of the named fields of the current record as text (ASSTRING: text fields at their
// full width), joined by " │ " (code page 850's vertical line between two blanks).
std::string RECORDTOSTRING(const host::Value& aFields);

// Soft-seeks the key whose last character is followed by its successor in the German order (A Ä
// B, O Ö P, U Ü V, the same in small letters, s ß t, any other character the next code) and steps
// one record back: the last record whose key is less than that. False, and nothing moves, without
// a controlling order.
bool DBSEEKLAST(const std::string& cKey);

// The key following every key that begins with cKey in that order; none when cKey is made of code
// 255 alone (nothing follows it: the last record of the order is the one sought).
std::optional<std::string> successorKey(const std::string& cKey);

}  // namespace vorovoz
