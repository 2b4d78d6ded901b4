#pragma once
// Whether a file is still as the log's units left it, before they are written into it again
// (docs/database-files.md, "Recovery"): a file another program changed in place since is never
// written over with older images.
//
// An index: every change this engine makes to it moves its change count on (a unit, a rollback, a
// writing again, a retirement), and each unit's record holds the header it wrote. Another program
// that wrote the file in place leaves the count as it was or writes it anew. A table: each unit's
// record holds the header it wrote, with its tag and record count.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace host::db {

// The version and change count an index's header had after a unit of the log, the unit being the
// record-th of those written again.
struct IndexStamp {
    size_t record = 0;
    uint16_t version = 0;
    uint32_t changes = 0;
};

// Of the units that wrote an index (stamps, in the log's order; records is how many of the log's
// records name it at all), the number of the first record that may be written into a file whose
// header now holds version and changes; nothing when the file is not as any of them left it.
//
// The units after a break (the change count not moved on from the unit before: another program wrote
// the file between them, a station took up its file) belong to that file, those before it to a file
// that is no more. The file fits when it holds the change count one of them wrote (or the one before
// the first of them) with its version or one or two past it (a writing again moves the version first),
// or what a writing of them again left since: a change count moved on by one a record (at most a few
// times over), a version one or two past one of theirs. (So another program's change that moved the
// version alone, by one or two, after the last unit is not told from such a move: the stations that
// have the index open are told at their next read, Locks.)
std::optional<size_t> firstRecordToWrite(const std::vector<IndexStamp>& stamps, size_t records,
                                         uint16_t version, uint32_t changes);

}  // namespace host::db
