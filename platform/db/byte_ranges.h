#pragma once
// A set of byte ranges of a file, kept merged: which bytes of a table the units in its log wrote,
// asked at every shared update while the log holds units.

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <map>

namespace host::db {

class ByteRanges {
public:
    // Adds [begin, end); ranges that touch or overlap become one.
    void add(uint64_t begin, uint64_t end);
    // Whether any byte of [begin, end) is in the set.
    bool overlaps(uint64_t begin, uint64_t end) const;
    // Calls gap(from, to) for each part of [begin, end) that is not in the set, in order.
    template <class F>
    void forEachGap(uint64_t begin, uint64_t end, F gap) const {
        auto it = ranges_.upper_bound(begin);
        if (it != ranges_.begin() && std::prev(it)->second > begin)
            begin = std::prev(it)->second;
        for (; begin < end; ++it) {
            uint64_t next = it == ranges_.end() ? end : std::min(end, it->first);
            if (begin < next)
                gap(begin, next);
            if (it == ranges_.end())
                break;
            begin = std::max(begin, it->second);
        }
    }
    void clear() { ranges_.clear(); }
    bool empty() const { return ranges_.empty(); }

private:
    std::map<uint64_t, uint64_t> ranges_;  // begin -> end, disjoint and not touching
};

}  // namespace host::db
