#include "program/services/table_walk.h"

namespace vorovoz {

bool walkRecords(host::db::WorkArea& area, const std::function<bool()>& step) {
    while (!area.eof()) {
        if (!step())
            return true;
        if (!area.skip(1))
            return false;
    }
    return true;
}

bool walkFromTop(host::db::WorkArea& area, const std::function<bool()>& step) {
    return area.goTop() && walkRecords(area, step);
}

}  // namespace vorovoz
