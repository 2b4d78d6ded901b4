#include "program/services/table_walk.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/db/collation.h"
#include "program/services/tables.h"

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

bool walkInOrder(host::db::WorkArea& area, const std::function<bool()>& belongs,
                 const std::function<void()>& step) {
    const int order = area.order();
    const IndexDefinition* index =
        order > 0 ? indexDefinition(std::filesystem::path(area.orderFile(order)).filename().string()) : nullptr;
    const host::db::CollationTable* collation = area.keyOrder();
    if (!index || !collation || !area.writtenByOthers())
        return walkRecords(area, [&] {
            if (!belongs())
                return false;
            step();
            return true;
        });
    std::vector<std::pair<std::string, uint32_t>> records;
    area.setOrder(0);
    const bool whole = walkFromTop(area, [&] {
        if (belongs())
            records.emplace_back(indexKey(*index, area.number()), area.recno());
        return true;
    });
    area.setOrder(order);
    if (!whole)
        return false;
    // The index's own order of keys (German: "Ärger" beside "Arger", not after "Zander"); records of
    // one key stay in the order of their numbers, as the index files them.
    std::stable_sort(records.begin(), records.end(), [collation](const auto& x, const auto& y) {
        return collation->compare(x.first, y.first) < 0;
    });
    for (const auto& record : records) {
        if (!area.goTo(record.second))
            return false;
        step();
    }
    return true;
}

}  // namespace vorovoz
