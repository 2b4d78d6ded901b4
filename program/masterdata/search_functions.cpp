#include "program/masterdata/search_functions.h"

#include <cstdint>

#include "library/base/conversions.h"
#include "platform/db/collation.h"
#include "platform/db/database.h"
#include "platform/db/work_area.h"

namespace vorovoz {

std::string RECORDTOSTRING(const host::Value& aFields) {
    static const std::string kSeparator = std::string(" ") + char(179) + " ";
    std::string out;
    if (!aFields.isArray())
        return out;
    host::db::WorkArea& area = host::db::area();
    const host::Array& fields = *aFields.array();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            out += kSeparator;
        out += ASSTRING(area.fieldGet(fields[i].text()));
    }
    return out;
}

std::optional<std::string> successorKey(const std::string& cKey, const host::db::CollationTable& order) {
    if (cKey.empty())
        return std::string(1, char(1));
    // Every key that begins with a prefix and the order's greatest character still sorts before the
    // prefix's own successor, so such trailing characters are dropped; a key of nothing else has no
    // key after it.
    constexpr uint8_t kGreatest = 255;
    auto weight = [&order](char c) { return order.weight(static_cast<uint8_t>(c)); };
    std::string key = cKey;
    while (!key.empty() && weight(key.back()) == kGreatest)
        key.pop_back();
    if (key.empty())
        return std::nullopt;
    key.back() = static_cast<char>(order.byteOf(uint8_t(weight(key.back()) + 1)));
    return key;
}

bool DBSEEKLAST(const std::string& cKey) {
    host::db::WorkArea& area = host::db::area();
    const host::db::CollationTable* order = area.keyOrder();
    if (!order)
        return false;
    if (std::optional<std::string> next = successorKey(cKey, *order)) {
        area.seek(host::Value(*next), true);
        area.skip(-1);
    } else {
        area.goBottom();
    }
    return true;
}

}  // namespace vorovoz
