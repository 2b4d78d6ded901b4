#pragma once
// The locks one write of a record form takes: the record's own lock and those of the related work areas.
// Whatever way the write ends, an engine error thrown through it included, none of them outlives it.

#include <cstdint>

#include "library/data/vkDbContainer.h"
#include "platform/db/database.h"

class WriteLocks {
public:
    // `area` is the bound work area whose record lock this write may take.
    WriteLocks(vkDbContainer& container, int area) : container_(container), area_(area) {}
    ~WriteLocks() {
        if (record != 0)
            host::db::area(area_).unlockRecord(record);
        if (file)
            host::db::area(area_).unlockAll();
        if (related)
            container_.UnlockDbContainer(true);
    }
    WriteLocks(const WriteLocks&) = delete;
    WriteLocks& operator=(const WriteLocks&) = delete;

    bool related = false;  // the related work areas are locked
    uint32_t record = 0;   // the record this write locked; 0 when none
    bool file = false;     // the bound area's file lock is held (the append of a new record)

private:
    vkDbContainer& container_;
    int area_;
};
