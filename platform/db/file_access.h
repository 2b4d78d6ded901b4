#pragma once
// Files the engine opens or makes by a name others may have laid in a shared folder: never through
// a symbolic link, only regular files, and made with the permission bits and group of the file they
// belong to, so that every member of the group who may write that file may write them too.

#include <string>

#include "platform/db/db_file.h"

namespace host::db {

// Opens the regular file at path without following a link in its last component. False when
// nothing is there; a link, a directory, a device or a pipe there throws the damage error, a
// refused permission names the user and the file's owner, group and mode.
bool openRegularFile(const std::string& path, OpenMode mode, DbFile& file);

// Creates path (nothing may be there, not even a link) with the permission bits and the group of
// the file like, whatever the process's umask. False when something appeared there first.
bool createLike(const std::string& path, const std::string& like, DbFile& file);

}  // namespace host::db
