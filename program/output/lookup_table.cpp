#include "program/output/lookup_table.h"

#include "library/data/table_open.h"
#include "platform/db/database.h"

namespace vorovoz::output {

LookupTable::LookupTable(const std::string& table, const std::string& index)
    : previous_(host::db::selected()) {
    if (DBOPEN(host::Value(), host::Value(), host::Value(table))) {
        area_ = host::db::selected();
        host::db::area(area_).addIndex(index);
    }
    host::db::select(previous_);
}

LookupTable::~LookupTable() {
    if (area_ > 0)
        host::db::close(area_);
    host::db::select(previous_);
}

bool LookupTable::seek(const std::string& key) {
    return area_ > 0 && host::db::area(area_).seek(host::Value(key), false);
}

}  // namespace vorovoz::output
