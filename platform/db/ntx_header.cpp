/*
 * Moves the counts in the caller's header bytes first, then writes two spans of them to the file.
 * Identities are drawn anew while 0.
 */
#include "platform/db/ntx_header.h"

#include <random>

#include "platform/db/ntx_format.h"

namespace host::db {

void moveIndexCounts(DbFile& file, char* header, uint16_t version, uint32_t changes) {
    ntx::putCounts(header, version, changes);
    file.writeAt(ntx::kVersionAt, {header + ntx::kVersionAt, 2});
    // 1016 + 4 - 1012 = 8 bytes.
    file.writeAt(ntx::kStampAt, {header + ntx::kStampAt, ntx::kChangeCountAt + 4 - ntx::kStampAt});
}

uint32_t newIndexIdentity() {
    uint32_t identity = 0;
    while (identity == 0)
        identity = std::random_device{}();
    return identity;
}

}  // namespace host::db
