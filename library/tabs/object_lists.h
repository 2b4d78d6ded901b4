#pragma once
// Searches by identity in the arrays of pages and riders the tab classes keep.

#include "platform/core/value.h"

// 1-based position of the first entry that is the same object as oItem; 0 when there is none or
// oItem is no object.
int findObject(const host::Value& aList, const host::Value& oItem);
// Appends oItem to the caller's own array.
void appendTo(const host::Value& aList, const host::Value& oItem);
// Deletes the first entry that is the same object as oItem, shortening the array.
void removeFirst(const host::Value& aList, const host::Value& oItem);
// The list's entry at a 1-based position, nothing outside it.
host::Value entryAt(const host::Value& aList, int nPos);
int lengthOf(const host::Value& aList);
