#pragma once
// Where the values of a table's records lie: the deletion flag and each field, from the table's
// header and field descriptors. A value is the unit of meaning: what a replay writes again, and what
// it judges another program's change by, is whole values, never single bytes of one (a price 100.00
// that a unit made 150.00 and another program 200.00 must not come out as 250.00).

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/db/db_file.h"

namespace host::db {

class RecordValues {
public:
    // The layout of the table open on `table`, read from its header; a record is one value where its
    // descriptors do not describe its bytes (a damaged header): written again whole, never in part.
    static RecordValues of(const DbFile& table);

    // Records of recordLength bytes from headerLength on, each value starting at one of starts
    // (within a record, ascending, the first 0: the deletion flag).
    RecordValues(uint64_t headerLength, uint64_t recordLength, std::vector<uint32_t> starts);

    // The value that holds the table's byte at offset, [begin, end): a byte before the records (the
    // header's) is a value of its own.
    std::pair<uint64_t, uint64_t> around(uint64_t offset) const;
    // [begin, end) widened to the values it touches.
    std::pair<uint64_t, uint64_t> widen(uint64_t begin, uint64_t end) const;

    uint64_t headerLength() const { return headerLength_; }
    uint64_t recordLength() const { return recordLength_; }

private:
    uint64_t headerLength_;
    uint64_t recordLength_;
    std::vector<uint32_t> starts_;
};

}  // namespace host::db
