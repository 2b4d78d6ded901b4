#pragma once
// Deleting the rows that belong to a record (a supplier's or a group's memberships) all or
// nothing: every row is locked before any is deleted.

#include <string_view>

#include "platform/db/work_area.h"

namespace vorovoz {

// From the seek of seekKey on, the rows whose field equals value exactly (they follow each other in
// the controlling order) are locked, then those locked are deleted and committed, then unlocked. False when a
// row could not be locked or the seek or a move to the next met an error (the error handler told the
// user): every lock taken is released and nothing is deleted.
bool deleteMatchingRows(host::db::WorkArea& rows, const host::Value& seekKey, std::string_view field,
                        const host::Value& value);

// After a record of the area was deleted: moves to the record after it in the controlling order,
// or the one before it at the end, or to the end position when none is left, so that the form
// showing the area leaves the deleted record (it could otherwise be edited and saved unseen).
void showNeighbour(host::db::WorkArea& area);

}  // namespace vorovoz
