#pragma once
// The related work areas of a record: tables besides the record's own that are locked (or appended
// to) together with the main record before a write, released after it and closed with their owner.

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/core/value.h"

// What an object entry of the list answers: the number of its work area, for locking and releasing.
class DbSelectable {
public:
    virtual ~DbSelectable() = default;
    virtual int dbSelect() const = 0;
};

// What an object entry answers when its entry is closed. An object entry without it is only removed
// from the list.
class DbClosable {
public:
    virtual ~DbClosable() = default;
    virtual void Close() = 0;
};

// Mix-in; construction is the class's Init (both lists empty). Entries are arrays
// {name in capitals, area (work-area number or DbSelectable object), close flag, lock flag,
// append flag}; callers see them through GetDbContainer and SetDbContainer, so the order of the
// elements is part of the interface. Names are found by exact comparison in capitals, the first
// entry of a name winning. Every operation on an entry's work area leaves the caller's selection as
// it was. Copies of the list copy the arrays at every level and share the objects. GUI thread only.
class vkDbContainer {
public:
    vkDbContainer();
    virtual ~vkDbContainer() = default;

    // Adds an entry at the end when the name is a non-empty text and the area a number or an object;
    // flags that are not logicals are false. A second entry of a name does not replace the first.
    void AddDbContainer(const host::Value& cName, const host::Value& xArea, const host::Value& lClose = {},
                        const host::Value& lLock = {}, const host::Value& lAppend = {});
    // With a name: closes the first entry of that name, whatever its close flag, and removes it.
    // Without one (or with "" or another type): closes the entries flagged for closing and empties
    // the whole list. Closing: an object receives Close, a work-area number has its table closed.
    void CloseDbContainer(const host::Value& cName = {});
    // The list becomes a copy of the source's list (a vkDbContainer; anything else empties it); each
    // flag given as a logical is then set in every entry.
    void CopyDbContainer(const host::Value& oSource, const host::Value& lClose = {},
                         const host::Value& lLock = {}, const host::Value& lAppend = {});
    // A copy of the whole list.
    host::Value GetDbContainer() const;
    // The area of the first entry of that name; nothing for an unknown name or a name not a text.
    host::Value GetDbContainer(const host::Value& cName) const;
    // Sets the flags given as logicals in the first entry of that name; answers a copy of the entry
    // as it was, or nothing when there is none.
    host::Value SetDbContainer(const host::Value& cName, const host::Value& lClose = {},
                               const host::Value& lLock = {}, const host::Value& lAppend = {});

    // Locks the current record of each entry (only those with the lock flag when lOnlyFlagged is
    // true), in list order, through DBRECLOCK with nWait and lAsk; with lAppend true, entries with
    // the append flag get a new record through DBRECAPPEND instead. Each record locked or appended
    // is recorded in aLock. The first lock or append that fails stops the walk: what was recorded
    // is released, aLock emptied, the answer false (the user was told by the failing function).
    bool LockDbContainer(const host::Value& lOnlyFlagged = {}, const host::Value& nWait = {},
                         const host::Value& lAsk = {}, const host::Value& lAppend = {});
    // With true: releases the records in aLock. Otherwise: releases every record lock in every
    // entry's work area. Empties aLock either way.
    void UnlockDbContainer(const host::Value& lOnlyRecorded = {});
    // A write that is given up after LockDbContainer: the records it appended are marked deleted
    // and committed, so that no related table keeps a record for a record that was never stored.
    // Their locks stay until the release.
    void TakeBackAppended();

protected:
    host::ArrayRef aDbContainer;  // the entries, in the order added
    host::ArrayRef aLock;         // {work-area number, record number} pairs, in the order locked

private:
    // {work-area number, record number} of the records LockDbContainer appended since the last
    // release.
    std::vector<std::pair<int, uint32_t>> appended_;
    // 0-based position of the first entry of that name, -1 when none.
    int find(const host::Value& cName) const;
};

// The class function: the descriptor of vkDbContainer.
const host::Class& VKDBCONTAINER();
