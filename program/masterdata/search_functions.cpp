#include "program/masterdata/search_functions.h"

#include "library/base/conversions.h"
#include "platform/db/database.h"
#include "platform/db/work_area.h"

namespace vorovoz {

namespace {

// Code page 850: each umlaut right after its base letter, ß right after s. Code 255, the greatest
// character, has no successor; the caller carries to the character before it.
unsigned char successor(unsigned char c) {
    static const unsigned char kPairs[][2] = {
        {'A', 142}, {142, 'B'}, {'O', 153}, {153, 'P'}, {'U', 154}, {154, 'V'}, {'a', 132},
        {132, 'b'}, {'o', 148}, {148, 'p'}, {'u', 129}, {129, 'v'}, {'s', 225}, {225, 't'},
    };
    for (const auto& pair : kPairs)
        if (pair[0] == c)
            return pair[1];
    return static_cast<unsigned char>(c + 1);
}

}  // namespace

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

std::optional<std::string> successorKey(const std::string& cKey) {
    if (cKey.empty())
        return std::string(1, char(1));
    // Every key that begins with a prefix and code 255 still sorts before the prefix's own
    // successor, so trailing 255s are dropped; a key of nothing else has no key after it.
    std::string key = cKey;
    while (!key.empty() && static_cast<unsigned char>(key.back()) == 255)
        key.pop_back();
    if (key.empty())
        return std::nullopt;
    key.back() = static_cast<char>(successor(static_cast<unsigned char>(key.back())));
    return key;
}

bool DBSEEKLAST(const std::string& cKey) {
    host::db::WorkArea& area = host::db::area();
    if (area.order() == 0)
        return false;
    if (std::optional<std::string> next = successorKey(cKey)) {
        area.seek(host::Value(*next), true);
        area.skip(-1);
    } else {
        area.goBottom();
    }
    return true;
}

}  // namespace vorovoz
