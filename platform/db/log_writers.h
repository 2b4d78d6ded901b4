#pragma once
// Who may make a replay write what (docs/database-files.md, "Who may make the engine write what").
// Who wrote a log's units cannot be told from its file: its owner is whoever made the file, not
// whoever wrote the bytes in it (a member of the group may rename a file another member made to a
// log's name, or write into a log the group may write). So the units this process did not write
// itself go only into files that everyone who may write the log may write too. Decided from the
// files' own owners, groups, modes and access lists, never from a user database, which need not know
// a colleague of the group (another machine's local user, a directory service out of reach), and so
// never from which groups a user is in: where a user's or a member's groups could decide, the file
// must let them write whichever they are in.

#include <string>

#include "platform/db/db_file.h"
#include "platform/sys/access_list.h"

namespace host::db {

class LogWriters {
public:
    // Whoever may write the open log: its owner, and every user, group and everyone else its access
    // list (or its permission bits) lets write it.
    static LogWriters of(const DbFile& log);
    explicit LogWriters(files::AccessList log);

    // Whether all of them may write a file of this access. The log's owner counts as a member of the
    // log's group (only a member hands a file to a group; a folder's set-group bit aside), and as
    // one who may write anything where it is the superuser or this process's own user (the system
    // checks this process's opens), as does a user the log's list names. A user the log's list names
    // may write it by that entry alone: one it lets read only (a reader the table's list names) is
    // none of them, whatever groups it is in. A file's owner may give itself any rights; the
    // superuser may write anything.
    bool mayWrite(const files::AccessList& file) const;
    // Who of them may not write a file of this access, in words ("user 61002, the log's owner,");
    // empty where all of them may.
    std::string whoMayNot(const files::AccessList& file) const;
    // The same for the open file; one whose access list cannot be read is refused.
    bool mayWrite(const DbFile& file) const;

    // Throws the damage error (EPERM) naming file when they may not all write it, saying who may not
    // and the two ways on.
    void require(const DbFile& file) const;

private:
    files::AccessList log_;
};

}  // namespace host::db
