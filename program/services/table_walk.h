#pragma once
// Walking the records of a work area in its controlling order. A move that meets an error (a damaged
// index page, a file another program replaced) answers false and leaves the record pointer where it
// was: a loop that went on would meet the same error at the same record for ever. The walk ends
// there instead; the error handler has told the user. GUI thread only.

#include <functional>
#include <string>

#include "platform/db/work_area.h"
#include "program/services/tables.h"

namespace vorovoz {

// The definition of the area's controlling index, where the program knows it (one of its files);
// else null.
const IndexDefinition* controllingIndex(host::db::WorkArea& area);

// From the current record on, one record on after each: `step` runs on every record up to the end
// of the table or until it answers false (the record is not one of the walk's: the end of a key's
// rows, or a stop). Answers false when a move failed and ended the walk there.
bool walkRecords(host::db::WorkArea& area, const std::function<bool()>& step);
// The same from the first record of the controlling order.
bool walkFromTop(host::db::WorkArea& area, const std::function<bool()>& step);

// From the current record on in the controlling order, `step` on every record while `belongs`
// holds for it (a key's records, or every record). Another program that appended records without
// their keys (an import) left the index without them, and a walk along it would leave them out
// without a word: where the area tells another program's write, the table is read in the order of
// its records instead, and the records `belongs` takes are put in the order of the index. Answers
// false when a move failed and ended the walk (nothing is stepped on in the second way then).
bool walkInOrder(host::db::WorkArea& area, const std::function<bool()>& belongs,
                 const std::function<void()>& step);
// The same, where every record `belongs` takes has a key of the controlling index that begins with
// keyBegins (a request's offers, a group's rows): read from the table, only such records are read
// again for `belongs` and `step`.
bool walkInOrder(host::db::WorkArea& area, const std::string& keyBegins, const std::function<bool()>& belongs,
                 const std::function<void()>& step);

// Seeks the key in the controlling order, as WorkArea::seek does. A record another program appended
// without its keys (an import) is not in the index, and a lookup by its key would say it is missing
// although the table holds it: where the seek finds nothing and the area tells another program's
// write, the table is read in the order of its records, and the area goes to the first record (in the
// index's order) whose key begins with the key. Found nowhere, the area stands where the seek left
// it. A seek or read that failed answers false: nothing is known then (the handler told the user).
bool seekKey(host::db::WorkArea& area, const host::Value& key, bool soft = false);

// Where the table is read so, what the read found of the records' keys is kept for the area and
// that index, and the next lookup or walk takes it instead of reading the table again, as long as
// the kernel's record of the table's file (inode, size, change time, through the area's own open
// description) is as it was when the read began, and that read began out of the change time's
// granule after the last change: a write within it could have left the change time as it was. A
// record found so is read and checked before it is taken (its key, the deletion mark).
//
// How often the table's keys were read whole since the program started (a series of lookups after
// an import reads them once).
unsigned long tableKeysReads();

}  // namespace vorovoz
