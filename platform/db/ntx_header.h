#pragma once
// Writing an index's header counts into its file, as every change this engine makes to an index
// moves them: a unit, a rollback, the log's units written again, the retirement of a file replaced.

#include <cstdint>

#include "platform/db/db_file.h"

namespace host::db {

// Moves the version and change count of the header (the file's, up to the change count, as read) and
// writes them into file: the version in the header's first 512 bytes, then stamp and change count in
// its second (ntx::putCounts).
void moveIndexCounts(DbFile& file, char* header, uint16_t version, uint32_t changes);

// An identity for an index file this engine builds: random, never 0.
uint32_t newIndexIdentity();

}  // namespace host::db
