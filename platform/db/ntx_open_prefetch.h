#pragma once
// Before several index files are opened and checked one after the other: asks the disk for the pages
// each open will read (the header, the root and the two outer paths), for all files at once, so that
// a cold open waits about once a level of the trees instead of once a page of every file.

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/db/db_file.h"

namespace host::db {

// Hints only: reads nothing under a lock, trusts nothing it reads, fails never. Does nothing when the
// files' headers are in memory already (a warm open), and answers true then. keys: the records of the
// table, which an index built on it holds a key each. firstRecord, when given, is told the record
// number of the first key of the first file, found on the way, so that the record an open shows first
// can be asked for while the other files are read.
bool prefetchIndexOpens(const std::vector<DbFile>& files, uint64_t keys,
                        const std::function<void(uint32_t)>& firstRecord = {});

}  // namespace host::db
