#include "program/masterdata/cascade_delete.h"

#include <vector>

#include "program/services/file_operation.h"
#include "program/services/table_walk.h"

namespace vorovoz {

bool deleteMatchingRows(host::db::WorkArea& rows, const host::Value& seekKey, std::string_view field,
                        const host::Value& value) {
    // A seek that failed found nothing for all anyone knows: the rows it did not see would outlive
    // what they belong to.
    if (!rows.seek(seekKey))
        return !FileOperation::metError();
    // Exactly the rows locked are deleted: a row another station adds between the two passes is
    // neither locked by us nor ours to delete.
    std::vector<std::uint32_t> locked;
    bool held = true;
    // A walk ended by an error has not seen every row: nothing is deleted.
    bool walked = walkRecords(rows, [&] {
        if (rows.fieldGet(field) != value)
            return false;
        held = rows.lockRecord();
        locked.push_back(rows.recno());
        return held;
    });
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
