#pragma once
// Record changes a table holds in memory until the next change unit writes them: the bytes of each
// record one after the other in one block that keeps its memory from unit to unit, found by record
// number through a bit per record and an open-addressed table. A unit of a hundred thousand
// scattered changes stages them without an allocation a record, and a read of a record nobody
// changed asks one bit.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/record_set.h"

namespace host::db {

class StagedRecords {
public:
    void setRecordLength(uint32_t length) { length_ = length; }

    size_t size() const { return recnos_.size(); }
    bool empty() const { return recnos_.empty(); }
    bool contains(uint32_t recno) const { return marks_.contains(recno); }
    // The record's staged bytes (the record length of them); null when it has none. Valid up to
    // the next put or clear.
    const char* find(uint32_t recno) const {
        return marks_.contains(recno) ? bytes_.data() + size_t(slotOf(recno)) * length_ : nullptr;
    }
    // Stages the record's bytes (the record length of them), replacing what it had staged.
    void put(uint32_t recno, std::string_view bytes);
    // The record staged first (the only one, for a unit of one record).
    uint32_t first() const { return recnos_.front(); }
    // Calls f(recno, bytes) for every staged record in ascending record order.
    template <class F>
    void forEachAscending(F f) const {
        sortOrder();
        for (uint64_t e : order_)
            f(uint32_t(e >> 32), std::string_view(bytes_.data() + size_t(uint32_t(e)) * length_, length_));
    }
    // Forgets every record; the memory stays for the next unit.
    void clear();

private:
    uint32_t slotOf(uint32_t recno) const;
    void insertSlot(uint32_t recno, uint32_t slot);
    void grow();
    void sortOrder() const;

    uint32_t length_ = 0;
    std::string bytes_;             // slot i at i * length_
    std::vector<uint32_t> recnos_;  // of each slot
    RecordSet marks_;
    // Open addressing, linear probing: record number in the high half, slot in the low; 0 is free
    // (no record has number 0).
    std::vector<uint64_t> table_;
    std::vector<uint32_t> where_;  // each slot's place in table_, so that clear() frees only those
    mutable std::vector<uint64_t> order_;
    mutable bool ordered_ = true;
};

}  // namespace host::db
