#pragma once
// Shared mappings a close leaves in place for the next open of the same file in this process. On a
// virtual machine, undoing a mapping whose pages were touched costs every processor the process ran
// on a flush of its address cache (about a millisecond), and mapping the file again costs a fault
// for each page touched once more; a table closed and opened again (a record window) paid both.
// Kept by file (device, inode), length and access, a few at most: keeping one more undoes the
// oldest. A mapping keeps its file's inode alive, so the same identity is the same file. Any thread.

#include <cstddef>
#include <cstdint>
#include <utility>

namespace host::db {

// The mapping kept of the file, of that length and access, taken out of the keeping; null where
// none is kept.
void* takeKeptMapping(std::pair<uint64_t, uint64_t> file, size_t length, bool writable) noexcept;
// Keeps the mapping (of the file, shared, at and length bytes long, writable or not) for a later
// takeKeptMapping instead of undoing it; the caller no longer uses it.
void keepMapping(std::pair<uint64_t, uint64_t> file, void* at, size_t length, bool writable) noexcept;

}  // namespace host::db
