#pragma once
// A set of byte ranges of a file, kept merged: which bytes of a table the units in its log wrote,
// asked at every shared update while the log holds units.

#include <cstdint>
#include <map>

namespace host::db {

class ByteRanges {
public:
    // Adds [begin, end); ranges that touch or overlap become one.
    void add(uint64_t begin, uint64_t end);
    // Whether any byte of [begin, end) is in the set.
    bool overlaps(uint64_t begin, uint64_t end) const;
    void clear() { ranges_.clear(); }
    bool empty() const { return ranges_.empty(); }

private:
    std::map<uint64_t, uint64_t> ranges_;  // begin -> end, disjoint and not touching
};

}  // namespace host::db
