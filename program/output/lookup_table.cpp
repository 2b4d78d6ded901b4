#include "program/output/lookup_table.h"

#include "library/data/table_open.h"
#include "platform/db/database.h"
#include "program/services/table_indexes.h"
#include "program/services/table_walk.h"

namespace vorovoz::output {

LookupTable::LookupTable(const std::string& table, const std::string& index)
    : previous_(host::db::selected()) {
    if (DBOPEN(host::Value(), host::Value(), host::Value(table))) {
        area_ = host::db::selected();
        // Only added, an index found unfit would be refused to every output until a window of the
        // table opened: the output tried again would meet the same box.
        if (!addTableIndexes({index})) {
            host::db::close(area_);
            area_ = 0;
        }
    }
    host::db::select(previous_);
}

LookupTable::~LookupTable() {
    if (area_ > 0)
        host::db::close(area_);
    host::db::select(previous_);
}

bool LookupTable::seek(const std::string& key) {
    return area_ > 0 && seekKey(host::db::area(area_), host::Value(key));
}

}  // namespace vorovoz::output
