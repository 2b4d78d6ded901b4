#include "program/masterdata/cascade_delete.h"

namespace vorovoz {

bool deleteMatchingRows(host::db::WorkArea& rows, const host::Value& seekKey, std::string_view field,
                        const host::Value& value) {
    auto atMatch = [&] { return !rows.eof() && rows.fieldGet(field) == value; };
    if (!rows.seek(seekKey))
        return true;
    for (; atMatch(); rows.skip())
        if (!rows.lockRecord()) {
            rows.unlockAll();
            return false;
        }
    rows.seek(seekKey);
    for (; atMatch(); rows.skip())
        rows.deleteMark();
    // Written for every station before the locks go.
    rows.commit();
    rows.unlockAll();
    return true;
}

}  // namespace vorovoz
