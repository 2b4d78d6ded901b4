/*
 * Treats arrays of objects as lists with 1-based positions, where 0 means not found. Entries match
 * by identity, so equal contents are not enough.
 */
#include "library/tabs/object_lists.h"

int findObject(const host::Value& aList, const host::Value& oItem) {
    if (!aList.isArray() || !oItem.isObject())
        return 0;
    const host::Array& list = *aList.array();
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].isObject() && list[i].object() == oItem.object())
            return int(i) + 1;
    return 0;
}

void appendTo(const host::Value& aList, const host::Value& oItem) {
    aList.array()->push_back(oItem);
}

void removeFirst(const host::Value& aList, const host::Value& oItem) {
    int pos = findObject(aList, oItem);
    // Removing A from {A, B, A} finds position 1, erases index 0 and leaves {B, A}; an absent item
    // changes nothing.
    if (pos > 0)
        aList.array()->erase(aList.array()->begin() + (pos - 1));
}

host::Value entryAt(const host::Value& aList, int nPos) {
    if (!aList.isArray() || nPos < 1 || nPos > int(aList.array()->size()))
        return {};
    return (*aList.array())[size_t(nPos - 1)];
}

int lengthOf(const host::Value& aList) {
    return aList.isArray() ? int(aList.array()->size()) : 0;
}
