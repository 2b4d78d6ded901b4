#pragma once
// What a table file was when the last station that may write it closed it (docs/database-files.md,
// "An index holds its table's last state"): what only the kernel keeps of it, its inode, its size
// and its change time to the nanosecond. No program can set them as they were: whatever another
// program writes, also bytes this engine would write, moves the change time, and a file put in the
// table's place (a backup restored, a copied folder) is another inode. A change of its permissions
// moves the change time too.
//
// Recorded in each index the closing station holds, in bytes of the header other tools leave unused,
// beside the index's binding in the header's second sector (ntx_format.h). The first opener compares
// it with the table as it finds it; all zeros (no record) is an index no station closed since it was
// built, or one a station that may write has marked open: its table may have changed since, by this
// engine.

#include <cstdint>
#include <optional>

namespace host::db {

class DbFile;

struct CloseState {
    uint64_t inode = 0;
    uint64_t size = 0;
    int64_t changeSeconds = 0;
    uint32_t changeNanoseconds = 0;

    // The open file's state now (one call). Throws host::Error naming the file when it cannot be asked.
    static CloseState of(const DbFile& file);
    // The record in an index header's bytes; none when they hold zeros or anything that is no record
    // (its check does not fit: another tool's bytes).
    static std::optional<CloseState> recordedIn(const char* header);
    // Writes the record into the header's bytes; clear writes zeros: no record.
    void putInto(char* header) const;
    static void clearIn(char* header);

    friend bool operator==(const CloseState&, const CloseState&) = default;
};

}  // namespace host::db
