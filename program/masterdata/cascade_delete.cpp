#include "program/masterdata/cascade_delete.h"

#include <algorithm>
#include <vector>

#include "program/services/file_operation.h"
#include "program/services/table_walk.h"

namespace vorovoz {

bool deleteMatchingRows(host::db::WorkArea& rows, const host::Value& seekKey, std::string_view field,
                        const host::Value& value) {
    // A seek that failed found nothing for all anyone knows: the rows it did not see would outlive
    // what they belong to.
    const bool found = rows.seek(seekKey);
    if (!found && (FileOperation::metError() || !rows.writtenByOthers()))
        return !FileOperation::metError();
    // Exactly the rows locked are deleted: a row another station adds between the two passes is
    // neither locked by us nor ours to delete.
    std::vector<std::uint32_t> locked;
    bool held = true;
    auto lock = [&] {
        held = rows.lockRecord();
        locked.push_back(rows.recno());
        return held;
    };
    // A walk ended by an error has not seen every row: nothing is deleted.
    bool walked = !found || walkRecords(rows, [&] { return rows.fieldGet(field) == value && lock(); });
    // Rows another program appended without their keys (an import) are not in the index, and would
    // outlive what they belong to: where the area tells such a write, the table is read as well.
    if (walked && held && rows.writtenByOthers()) {
        const int order = rows.order();
        rows.setOrder(0);
        walked = walkFromTop(rows, [&] {
            return rows.fieldGet(field) != value ||
                   std::find(locked.begin(), locked.end(), rows.recno()) != locked.end() || lock();
        });
        rows.setOrder(order);
    }
    if (!walked || !held) {
        rows.unlockAll();
        return false;
    }
    for (std::uint32_t recno : locked) {
        rows.goTo(recno);
        rows.deleteMark();
    }
    // Written for every station before the locks go.
    rows.commit();
    rows.unlockAll();
    return true;
}

void showNeighbour(host::db::WorkArea& area) {
    area.skip(1);
    if (area.eof())
        area.skip(-1);
}

}  // namespace vorovoz
