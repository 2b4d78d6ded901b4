#include "program/masterdata/cascade_delete.h"

#include <vector>

namespace vorovoz {

bool deleteMatchingRows(host::db::WorkArea& rows, const host::Value& seekKey, std::string_view field,
                        const host::Value& value) {
    if (!rows.seek(seekKey))
        return true;
    // Exactly the rows locked are deleted: a row another station adds between the two passes is
    // neither locked by us nor ours to delete.
    std::vector<std::uint32_t> locked;
    for (; !rows.eof() && rows.fieldGet(field) == value; rows.skip()) {
        if (!rows.lockRecord()) {
            rows.unlockAll();
            return false;
        }
        locked.push_back(rows.recno());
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
