#pragma once
// Who may make a replay write what (docs/database-files.md, "Files the engine writes"). Who wrote a
// log's units cannot be told from its file: its owner is whoever made the file, not whoever wrote
// the bytes in it (a member of the group may rename a file another member made to a log's name, or
// write into a log the group may write). So the units this process did not write itself go only into
// files that everyone who may write the log may write too. Decided from the files' own owners, groups
// and modes, never from a user database, which need not know a colleague of the group (another
// machine's local user, a directory service out of reach).

#include <sys/stat.h>

#include <string>

#include "platform/db/db_file.h"

namespace host::db {

class LogWriters {
public:
    // Whoever may write the open log: its owner, its group where it is group-writable, everyone
    // where others may write it.
    static LogWriters of(const DbFile& log);
    // From the log's state as fstat gives it.
    explicit LogWriters(const struct stat& log);

    // Whether all of them may write a file of this state. The log's owner counts as a member of the
    // log's group (only a member hands a file to a group; a folder's set-group bit aside), and as
    // one who may write anything where it is the superuser or this process's own user (the system
    // checks this process's opens). Access control lists are not read: a file they open wider is
    // refused rather than written.
    bool mayWrite(const struct stat& file) const;

    // Throws the damage error (EPERM) naming file when they may not all write it.
    void require(const DbFile& file) const;

private:
    uid_t owner_;
    gid_t group_;
    mode_t mode_;
};

}  // namespace host::db
