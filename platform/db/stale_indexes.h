#pragma once
// Indexes that lack units of the table's log, to be built again. An index outside the table's
// folder the log names by its absolute path, which only a process that opened the index itself
// trusts (a log lies in a folder others may write to, and must never lead a writer to a file that is
// not the table's): a station that writes the log's units again without having it open completes the
// table and every other index and notes that one here instead of refusing the table. So does one that
// finds an index another program wrote in place since the units (replay_fit.h), which their older
// images must not be written over, and one that a unit of another station would write though not
// everyone who may write the log may write it (log_writers.h). Whoever adds a noted index later is refused for that index alone
// (damage, build it again), and building it again forgets the note.
//
// The notes lie beside the table in NAME.DBF-stale: the absolute paths, each ended by a zero byte,
// made whole under their name (like an index built again) with the table's permission bits and
// group. Written under the table's header lock. Failures throw host::Error.

#include <string>
#include <vector>

#include "platform/db/db_file.h"

namespace host::db {

class StaleIndexes {
public:
    static std::string pathFor(const std::string& tablePath);

    // Whether a note lies beside the table (one call).
    static bool exists(const std::string& tablePath);
    // The paths noted beside the table; none when there is no note (read without following a link).
    static std::vector<std::string> read(const std::string& tablePath);
    // Notes more paths, each once; synced before it returns, as the units it stands for go away
    // with the next checkpoint.
    static void add(const std::string& tablePath, const std::vector<std::string>& paths);
    // Whether the index file open in `index` is one of the noted (by its path as noted, or by the
    // file a noted path leads to).
    static bool holds(const std::string& tablePath, const DbFile& index);
    // Forgets the notes of the index now at indexPath (built again); the note file goes with the
    // last of them.
    static void forget(const std::string& tablePath, const std::string& indexPath);
};

}  // namespace host::db
