#pragma once
// Indexes that lack units of the table's log, to be built again. An index outside the table's
// folder the log names by its absolute path, which only a process that opened the index itself
// trusts (a log lies in a folder others may write to, and must never lead a writer to a file that is
// not the table's): a station that writes the log's units again without having it open completes the
// table and every other index and notes that one here instead of refusing the table. So does one that
// finds an index another program wrote in place since the units (replay_fit.h), which their older
// images must not be written over, and one that a unit of another station would write though not
// everyone who may write the log may write it (log_writers.h). Whoever adds a noted index later is refused
// for that index alone (damage, build it again), and building it again forgets the note.
//
// The notes lie beside the table in NAME.DBF-stale: each index by the name the log gives it, ended
// by a zero byte: an index of the table's folder by its file name alone (whichever path led a
// station there: another machine's mount, a folder moved), one of another folder by its absolute
// path. Nothing a note names is looked up outside the table's folder: the note is a file of a
// shared folder, and a path in it could lead a station's open into a mount that never answers. A
// note made by an earlier build names every index by its absolute path: one whose folder is the
// table's, by that path, is taken for its file name.
//
// A note is honoured only when it is a regular file of one name no larger than any note, this
// station can read it, and whoever may write it may write the table too (log_writers.h): any other
// file at its name stops no index. The note is made whole under its name (like an index built
// again) with the table's access; a note there already is written in place (a name added at its
// end, a name forgotten overwritten with zero bytes), so that in a folder with the sticky bit, where
// only its maker may replace it, every station that may write it keeps it. Written under the table's
// header lock. Failures throw host::Error; one at a file this station may neither write nor replace
// names who laid it and asks for it to be removed.

#include <string>
#include <vector>

#include "platform/db/db_file.h"

namespace host::db {

class StaleIndexes {
public:
    static std::string pathFor(const std::string& tablePath);

    // Whether anything lies at the note's name (one call).
    static bool exists(const std::string& tablePath);
    // The indexes the note beside the table names, as it names them (file names of the table's
    // folder, absolute paths of others); none when there is no note it honours.
    static std::vector<std::string> read(const std::string& tablePath);
    // Notes more indexes (each by the path a station opens it by), each once; synced before it
    // returns, as the units it stands for go away with the next checkpoint.
    static void add(const std::string& tablePath, const std::vector<std::string>& paths);
    // Whether the index file open in `index` is one of the noted: one of the table's folder by its
    // name there (reached by another path to the folder, when its name there leads to that file), one
    // of another folder by the path it was noted by.
    static bool holds(const std::string& tablePath, const DbFile& index);
    // Forgets the notes of the index now at indexPath (built again); the note file goes with the
    // last of them.
    static void forget(const std::string& tablePath, const std::string& indexPath);
};

}  // namespace host::db
