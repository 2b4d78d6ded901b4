#include "program/services/table_walk.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "library/data/errors_noted.h"
#include "library/data/notification_bracket.h"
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

const IndexDefinition* controllingIndex(host::db::WorkArea& area) {
    const int order = area.order();
    return order > 0 ? indexDefinition(std::filesystem::path(area.orderFile(order)).filename().string())
                     : nullptr;
}

bool walkInOrder(host::db::WorkArea& area, const std::function<bool()>& belongs,
                 const std::function<void()>& step) {
    const int order = area.order();
    const IndexDefinition* index = controllingIndex(area);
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

bool seekKey(host::db::WorkArea& area, const host::Value& key, bool soft) {
    {
        ErrorsNoted noted;
        if (area.seek(key, soft))
            return true;
        if (noted.failed())
            return false;
    }
    const int order = area.order();
    const IndexDefinition* index = controllingIndex(area);
    const host::db::CollationTable* collation = area.keyOrder();
    if (!index || !collation || !key.isText() || !area.writtenByOthers())
        return false;
    // A longer key compares only the key length's bytes, as the seek does.
    const std::string wanted = key.text().substr(0, std::size_t(std::max(area.keyLength(), 0)));
    const uint32_t landing = area.recno();
    const bool atEnd = area.eof();
    std::string bestKey;
    uint32_t best = 0;
    bool whole = false;
    {
        // The area's forms stay where they are while the table is read.
        NotificationBracket quiet(area.number());
        ErrorsNoted noted;
        area.setOrder(0);
        whole = walkFromTop(area, [&] {
            std::string found = indexKey(*index, area.number());
            if (found.starts_with(wanted) && (best == 0 || collation->compare(found, bestKey) < 0)) {
                bestKey = std::move(found);
                best = area.recno();
            }
            return true;
        });
        area.setOrder(order);
        whole = whole && !noted.failed();
    }
    if (!whole)
        return false;
    if (best == 0) {
        area.goTo(atEnd ? 0 : landing);
        return false;
    }
    return area.goTo(best) && !area.eof() && area.recno() == best;
}

}  // namespace vorovoz
