/*
 * Appends each newly staged record to one block and overwrites a restaged one in place, so slots
 * stay fixed until clear.
 */
#include "platform/db/staged_records.h"

#include <algorithm>

namespace host::db {

void StagedRecords::put(uint32_t recno, std::string_view bytes) {
    if (marks_.contains(recno)) {
        bytes_.replace(slotOf(recno) * length_, length_, bytes.data(), length_);
        return;
    }
    if (marks_.empty()) {
        first_ = recno;
    } else {
        if (recno >= slots_.size())
            slots_.resize(std::max<size_t>(size_t(recno) + 1, slots_.size() * 2));
        // Taken before the append below: with two records held, the third gets slot 2.
        slots_[recno] = uint32_t(bytes_.size() / length_);
    }
    bytes_.append(bytes.data(), length_);
    marks_.insert(recno);
}

void StagedRecords::clear() {
    bytes_.clear();
    marks_.clear();
    first_ = 0;
}

}  // namespace host::db
