#pragma once
// The permission bits and group of the files the engine makes in a data directory that the buyers of
// a department share (a group-writable directory, often setgid, each user with umask 022): a file
// one user makes must stay writable by the others of the group, and must not become readable by
// users the directory keeps out.

#include <string>

#include "platform/db/db_file.h"

namespace host::db {

// Gives the file just made on fd the access it must have as path:
//  - a file that replaces another (a regular file at path): that file's permission bits and group;
//  - a new file beside a model (an index beside its table): the model's bits and group;
//  - else the maker's own bits (0666 less the umask), with the directory's group and read and write
//    for the group where the directory is group-writable, and no read or write for others the
//    directory does not grant them.
// Where the group cannot be given (the maker is not in it), the bits are no more than the maker's
// own. Throws host::Error (create failed) when the bits cannot be set.
void giveAccess(int fd, const std::string& path, const std::string& model);

// What a refused access (EACCES, EPERM) to path lacks, for an error's description: which user was
// refused, and the file's (or, for a file that is not there, its directory's) owner, group and
// mode, e.g. "user anna (uid 1001) may not write it: owner bob, group einkauf, mode rw-r--r--".
std::string refusedAccess(const std::string& path, bool write);

// A file's permission bits as ls shows them ("rw-rw-r--").
std::string modeText(mode_t mode);

// Throws the error genCode for a failed operation on path; a refused permission also says what
// refusedAccess says, so that whoever keeps the data directory can mend it.
// The user's name, or the number where the system knows none.
std::string userName(uid_t uid);

[[noreturn]] void failAccess(const std::string& what, const std::string& path, int genCode, int osCode,
                             bool write);

// Whether the locks taken on files at path may reach only the stations that use the same mount on
// this machine: path lies on a file system in user space (FUSE: a mirror such as bindfs, sshfs),
// whose locks never meet those of a station reaching the files directly, through another mount or
// from another machine. False where that cannot be told (path not there).
bool locksMayStayOnThisMount(const std::string& path);

// Creates path (nothing may be there, not even a link) with the permission bits and the group of
// the file like, whatever the process's umask. False when something appeared there first.
bool createLike(const std::string& path, const std::string& like, DbFile& file);

}  // namespace host::db
