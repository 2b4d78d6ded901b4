#include "platform/db/index_binding.h"

#include "platform/db/process_random.h"

namespace host::db {

std::string tableStateFault(const IndexBinding& binding, const TableMark& before, const TableMark& after) {
    // A table without an identity was written anew by another program (or never by a unit): the
    // writer stamp has the start compare it with its indexes.
    if (holdsTableState(binding, before, after))
        return {};
    if (binding.table != after.identity)
        return "the index belongs to another table, or to this one before another program wrote it anew";
    if (int32_t(binding.tag - before.tag) < 0)
        return "the index lacks changes of the table since its change " + std::to_string(binding.tag) +
               " (an older copy put back, or the table written without the index)";
    if (int32_t(binding.tag - after.tag) > 1)
        return "the index holds changes the table lacks (the table is an older copy)";
    return {};
}

uint32_t newUnitMark() {
    for (;;)
        if (uint32_t mark = uint32_t(processRandom()); mark != 0)
            return mark;
}

}  // namespace host::db
