#include "platform/db/byte_ranges.h"

#include <algorithm>
#include <iterator>

namespace host::db {

void ByteRanges::add(uint64_t begin, uint64_t end) {
    if (begin >= end)
        return;
    auto it = ranges_.upper_bound(begin);
    if (it != ranges_.begin() && std::prev(it)->second >= begin) {
        --it;
        begin = it->first;
        end = std::max(end, it->second);
        it = ranges_.erase(it);
    }
    while (it != ranges_.end() && it->first <= end) {
        end = std::max(end, it->second);
        it = ranges_.erase(it);
    }
    ranges_.emplace(begin, end);
}

bool ByteRanges::overlaps(uint64_t begin, uint64_t end) const {
    // The ranges are disjoint: only the last one that begins before `end` can reach into the query.
    auto it = ranges_.lower_bound(end);
    if (begin >= end || it == ranges_.begin())
        return false;
    return std::prev(it)->second > begin;
}

}  // namespace host::db
