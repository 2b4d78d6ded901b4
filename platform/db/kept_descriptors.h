#pragma once
// Open descriptions of index files a close leaves open for the next open of the same index by the
// same name in this process. A table closed and opened again (a record window) opened, checked and
// closed each of its indexes again: four calls an index. Kept by the path they were opened at and
// their access, a few dozen at most: keeping one more closes the oldest. A kept description holds
// no lock and no lease (its close gave them up as a close would), and keeps its file's inode alive,
// so the same identity is the same file. Whoever takes one checks that the name still leads to it and
// that the process may still open it so (checked_file.h, reopenKept). Only index descriptions are
// kept: another station's lease on a file is taken only where no other description of it is open
// anywhere, which a kept index description refuses (that station then looks at change times, as
// without a lease), while a kept table or log description would keep every other station from the
// table's lease, and a kept state file would keep its name's file alive past its replacement. Not
// carried into a forked child: there the descriptions are the parent's, whose locks a child's use
// would share. Any thread.

#include <cstdint>
#include <string>
#include <utility>

namespace host::db {

// The descriptor kept for path with that access, taken out of the keeping, with the file it was
// opened on (device, inode); -1 where none is kept.
int takeKeptDescription(const std::string& path, bool readOnly, std::pair<uint64_t, uint64_t>& file) noexcept;
// Keeps fd (of the file, opened at path with that access, close-on-exec, holding no lock and no
// lease) for a later takeKeptDescription instead of closing it; the caller no longer uses it.
void keepDescription(int fd, const std::string& path, bool readOnly,
                     std::pair<uint64_t, uint64_t> file) noexcept;

}  // namespace host::db
