#pragma once
// Before several index files are opened and checked one after the other: asks the disk for the pages
// each open will read (the header, the root and the two outer paths), for all files at once, so that
// a cold open waits about once a level of the trees instead of once a page of every file.

#include <vector>

#include "platform/db/db_file.h"

namespace host::db {

// Hints only: reads nothing under a lock, trusts nothing it reads, fails never. Does nothing when the
// files' headers are in memory already (a warm open).
void prefetchIndexOpens(const std::vector<DbFile>& files);

}  // namespace host::db
