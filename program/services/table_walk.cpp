#include "program/services/table_walk.h"

#include <time.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "library/data/errors_noted.h"
#include "library/data/notification_bracket.h"
#include "platform/core/settings.h"
#include "platform/db/collation.h"
#include "platform/db/database.h"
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

namespace {

// What one read of the whole table found of its records' keys under one index: every record, deleted
// ones too (the deleted filter is a setting, and another program may take a mark away), in the
// order of the index's keys, records of one key in the order of their numbers.
struct TableKeys {
    std::string table;  // the area's table file
    std::string index;  // the index file the keys are of
    host::db::FileFacts facts;
    std::vector<std::pair<std::string, uint32_t>> records;
};

// Kept per area and index: the price comparison switches between two of the offers' orders.
std::map<std::pair<int, std::string>, std::shared_ptr<const TableKeys>>& keptKeys() {
    static std::map<std::pair<int, std::string>, std::shared_ptr<const TableKeys>> kept;
    return kept;
}

unsigned long keysReads = 0;

// The clock the kernel stamps a change with where the file system keeps no finer time.
int64_t stampClock() {
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    return int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// The table's keys under the index: kept ones where the table's file is as it was at their read,
// else read now. Null where a move failed (the handler told the user); the area's pointer is left
// where the read left it, its order as it was.
std::shared_ptr<const TableKeys> tableKeys(host::db::WorkArea& area, const IndexDefinition& index,
                                           const host::db::CollationTable& collation, bool keptOnes = true) {
    auto& kept = keptKeys();
    // Areas closed or given another table since keep nothing.
    std::erase_if(kept, [](const auto& k) {
        host::db::WorkArea& a = host::db::area(k.first.first);
        return !a.used() || a.fileName() != k.second->table;
    });
    const std::pair<int, std::string> slot{area.number(), index.file};
    const std::string table = area.fileName();
    // Asked before the read: what another program writes from here on moves the facts.
    const int64_t lookedAt = stampClock();
    const host::db::FileFacts before = area.tableFacts();
    if (auto k = kept.find(slot); k != kept.end()) {
        if (keptOnes && before.inode != 0 && k->second->facts == before)
            return k->second;
        kept.erase(k);
    }
    auto keys = std::make_shared<TableKeys>();
    keys->table = table;
    keys->index = index.file;
    keys->facts = before;
    ++keysReads;
    {
        // The area's forms stay where they are while the table is read.
        NotificationBracket quiet(area.number());
        ErrorsNoted noted;
        const int order = area.order();
        area.setOrder(0);
        const uint32_t count = area.lastRec();
        keys->records.reserve(count);
        bool whole = true;
        for (uint32_t n = 1; n <= count; ++n) {
            whole = area.goTo(n);
            // A table another program made shorter meanwhile ends there (and its facts moved).
            if (!whole || area.eof())
                break;
            keys->records.emplace_back(indexKey(index, area.number()), n);
        }
        area.setOrder(order);
        if (!whole || noted.failed())
            return nullptr;
    }
    // The index's own order of keys (German: "Ärger" beside "Arger", not after "Zander"); records of
    // one key stay in the order of their numbers, as the index files them.
    std::stable_sort(keys->records.begin(), keys->records.end(), [&collation](const auto& x, const auto& y) {
        return collation.compare(x.first, y.first) < 0;
    });
    // Kept only where no write can hide from the facts: none during the read, and the read begun a
    // granule after the last change, so that a change after it moves the change time.
    if (before.inode != 0 && area.tableFacts() == before &&
        host::db::certain(before, lookedAt, area.tableChangeTimeGranule()))
        kept[slot] = keys;
    return keys;
}

// Whether the deleted filter passes over the current record.
bool passedOver(host::db::WorkArea& area) {
    return area.isDeleted() && host::settings::deleted();
}

}  // namespace

bool walkInOrder(host::db::WorkArea& area, const std::function<bool()>& belongs,
                 const std::function<void()>& step) {
    return walkInOrder(area, std::string(), belongs, step);
}

bool walkInOrder(host::db::WorkArea& area, const std::string& keyBegins, const std::function<bool()>& belongs,
                 const std::function<void()>& step) {
    const IndexDefinition* index = controllingIndex(area);
    const host::db::CollationTable* collation = area.keyOrder();
    if (!index || !collation || !area.writtenByOthers())
        return walkRecords(area, [&] {
            if (!belongs())
                return false;
            step();
            return true;
        });
    std::shared_ptr<const TableKeys> keys = tableKeys(area, *index, *collation);
    if (!keys)
        return false;
    // Which records belong is asked before any step: a step may move other areas, not this one's
    // records' keys.
    std::vector<uint32_t> records;
    for (const auto& [key, number] : keys->records) {
        if (!key.starts_with(keyBegins))
            continue;
        if (!area.goTo(number))
            return false;
        if (!passedOver(area) && belongs())
            records.push_back(number);
    }
    for (uint32_t number : records) {
        if (!area.goTo(number))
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
    const IndexDefinition* index = controllingIndex(area);
    const host::db::CollationTable* collation = area.keyOrder();
    if (!index || !collation || !key.isText() || !area.writtenByOthers())
        return false;
    // A longer key compares only the key length's bytes, as the seek does.
    const std::string wanted = key.text().substr(0, std::size_t(std::max(area.keyLength(), 0)));
    const uint32_t landing = area.recno();
    const bool atEnd = area.eof();
    // Kept keys first; where a record found by them no longer gives its key (the table changed in a
    // way its facts did not show), the table is read again once.
    for (bool keptOnes : {true, false}) {
        std::shared_ptr<const TableKeys> keys = tableKeys(area, *index, *collation, keptOnes);
        if (!keys)
            return false;
        auto from = keys->records.begin();
        // A whole key: its records lie together in the keys' order. A shorter one begins keys that
        // the collation may put apart.
        const bool wholeKey = wanted.size() == std::size_t(area.keyLength());
        if (wholeKey)
            from = std::lower_bound(keys->records.begin(), keys->records.end(), wanted,
                                    [collation](const auto& record, const std::string& k) {
                                        return collation->compare(record.first, k) < 0;
                                    });
        bool stale = false;
        for (auto r = from; r != keys->records.end() && !stale; ++r) {
            if (!r->first.starts_with(wanted)) {
                if (wholeKey && collation->compare(r->first, wanted) != 0)
                    break;
                continue;
            }
            if (!area.goTo(r->second))
                return false;
            if (area.eof() || area.recno() != r->second || indexKey(*index, area.number()) != r->first)
                stale = true;
            else if (!passedOver(area))
                return true;
        }
        if (!stale)
            break;
        // Never taken again: read anew.
        keptKeys().erase({area.number(), index->file});
    }
    area.goTo(atEnd ? 0 : landing);
    return false;
}

unsigned long tableKeysReads() {
    return keysReads;
}

}  // namespace vorovoz
