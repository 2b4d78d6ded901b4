#pragma once
// Record changes a table holds in memory until the next change unit writes them: the bytes of each
// record one after the other in one block that keeps its memory from unit to unit, found by record
// number. A unit of a hundred thousand scattered changes stages them without an allocation a record,
// and a read of a record nobody changed asks one bit.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/record_set.h"

namespace host::db {

class StagedRecords {
public:
    void setRecordLength(uint32_t length) { length_ = length; }

    size_t size() const { return marks_.size(); }
    bool empty() const { return marks_.empty(); }
    // The record's staged bytes (the record length of them); null when it has none. Valid up to
    // the next put or clear.
    const char* find(uint32_t recno) const {
        return marks_.contains(recno) ? bytes_.data() + slotOf(recno) * length_ : nullptr;
    }
    // Stages the record's bytes (the record length of them), replacing what it had staged.
    void put(uint32_t recno, std::string_view bytes);
    // The record staged first (the only one, for a unit of one record).
    uint32_t first() const { return first_; }
    // Calls f(recno, bytes) for every staged record in ascending record order.
    template <class F>
    void forEachAscending(F f) const {
        marks_.forEach([&](uint32_t recno) { f(recno, std::string_view(find(recno), length_)); });
    }
    // Forgets every record; the memory stays for the next unit.
    void clear();

private:
    uint32_t length_ = 0;
    std::string bytes_;  // the records, one after the other
    RecordSet marks_;    // which records are staged: a bit each, asked first by every read
    // Where a staged record's bytes lie in bytes_, by record number (4 bytes a record up to the
    // highest staged so far); entries of records not marked, and the first one's, are stale.
    std::vector<uint32_t> slots_;
    uint32_t first_ = 0;

    // The first record staged lies first without a slot: a unit of one record, the common case of
    // a shared table, touches no entry of a table-sized array.
    size_t slotOf(uint32_t recno) const { return recno == first_ ? 0 : size_t(slots_[recno]); }
};

}  // namespace host::db
