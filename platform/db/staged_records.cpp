#include "platform/db/staged_records.h"

#include <algorithm>

namespace host::db {

namespace {

size_t placeOf(uint32_t recno, size_t mask) {
    return size_t((uint64_t(recno) * 0x9E3779B97F4A7C15ull) >> 32) & mask;
}

}  // namespace

uint32_t StagedRecords::slotOf(uint32_t recno) const {
    size_t mask = table_.size() - 1;
    for (size_t at = placeOf(recno, mask);; at = (at + 1) & mask)
        if (uint32_t(table_[at] >> 32) == recno)
            return uint32_t(table_[at]);
}

void StagedRecords::insertSlot(uint32_t recno, uint32_t slot) {
    size_t mask = table_.size() - 1;
    size_t at = placeOf(recno, mask);
    while (table_[at] != 0)
        at = (at + 1) & mask;
    table_[at] = uint64_t(recno) << 32 | slot;
    where_[slot] = uint32_t(at);
}

void StagedRecords::grow() {
    table_.assign(std::max<size_t>(16, table_.size() * 2), 0);
    for (uint32_t slot = 0; slot < recnos_.size(); ++slot)
        insertSlot(recnos_[slot], slot);
}

void StagedRecords::put(uint32_t recno, std::string_view bytes) {
    if (marks_.contains(recno)) {
        bytes_.replace(size_t(slotOf(recno)) * length_, length_, bytes.data(), length_);
        return;
    }
    uint32_t slot = uint32_t(recnos_.size());
    recnos_.push_back(recno);
    where_.resize(recnos_.size());
    bytes_.append(bytes.data(), length_);
    marks_.insert(recno);
    // At most half full, so that a search ends soon at a free place.
    if (recnos_.size() * 2 > table_.size())
        grow();
    else
        insertSlot(recno, slot);
    if (ordered_ && !order_.empty() && uint32_t(order_.back() >> 32) > recno)
        ordered_ = false;
    order_.push_back(uint64_t(recno) << 32 | slot);
}

void StagedRecords::sortOrder() const {
    if (!ordered_)
        std::sort(order_.begin(), order_.end());
    ordered_ = true;
}

void StagedRecords::clear() {
    // Every member leaves, so the probe sequences need not survive: free just the places used.
    for (uint32_t at : where_)
        table_[at] = 0;
    where_.clear();
    recnos_.clear();
    bytes_.clear();
    marks_.clear();
    order_.clear();
    ordered_ = true;
}

}  // namespace host::db
