#pragma once
// The access (permission bits, access list, group) of the files the engine makes in a data directory
// that the buyers of a department share (a group-writable directory, often setgid, each user with
// umask 022 or 002, maybe access lists): a file one user makes must stay writable by the others of
// the group, must not become readable by users the directory keeps out, and is open to nobody its
// final access keeps out at any moment, also while it is being made.

#include <optional>
#include <string>

#include "platform/db/db_file.h"
#include "platform/sys/access_list.h"

namespace host::db {

// Gives the file just made on fd, which only its maker may open yet, the access it must have as
// path (its permission bits, its access list, its group), its rights never more than reading and
// writing:
//  - a file made for another (model: an index or a note for its table): that file's access,
//    whatever stood at path (a member of a group-writable folder may rename any file there);
//  - a file that replaces another (a regular file at path, where replaces says it may): that file's
//    access;
//  - else what a file made with 0666 gets there (the folder's list for new files, else 0666 less
//    the umask), with the directory's group and read and write for the group where the directory
//    is group-writable, and no read or write for others the directory does not grant them.
// Where the group cannot be given (the maker is not in it), the group the file has gets nothing
// and its access list names the group it could not have: for no entry does the file reach further
// than the file whose access it takes, and everyone that file lets in keeps it
// (files::AccessList::forOwner). An access list is kept as it is, never read as permission bits.
// Throws host::Error (create failed) when the access cannot be read or given (a list on a file
// system that keeps none): nothing is then to be written.
void giveAccess(int fd, const std::string& path, const files::AccessList* model, bool replaces = true);

// What the folder at path lets its own group and everyone else do (AccessList::kRead, kWrite,
// kExecute), read from its access list where it has one: its bits show the list's mask where the
// group's bits stand, which a colleague the list names to write there makes show writing for a group
// the folder lets only read. False, errno set, where it cannot be read.
struct FolderRights {
    gid_t group = 0;
    uint16_t groupMay = 0;
    uint16_t othersMay = 0;
};
bool folderRights(const std::string& path, FolderRights& rights);

// The access of the open file, for a file made for it to take; throws host::Error (create failed)
// when it cannot be read.
files::AccessList accessToGive(const DbFile& file);

// The access of the table open on table into list, as the looks of one open at the files beside it
// (its log, the record of its files) judge them: read on the first need and kept in seen for the
// next, where one is given. The table's owner may change it between two looks anyway, a moment
// apart; one reading judges both as they would be judged had the change come after the second.
// False where it cannot be read.
bool tableAccessOf(const DbFile& table, std::optional<files::AccessList>* seen, files::AccessList& list);

// What a refused access (EACCES, EPERM) to path lacks, for an error's description: which user was
// refused, and the file's (or, for a file that is not there or that the user may not reach, its
// directory's) owner, group and mode, e.g. "user anna (uid 1001) may not write it: owner bob, group
// einkauf, mode rw-r--r--", "user carl (uid 1003) may not enter its directory: owner root, ...".
std::string refusedAccess(const std::string& path, bool write);

// Why this user may not put a new file in place of the one at path (a rename refused: EACCES,
// EPERM), for an error's description: "user anna (uid 1001) may not replace it: owner bob, group
// einkauf, mode rw-rw----, in a folder with the sticky bit, where only its owner or whoever keeps the
// data directory may"; "" where nothing is there.
std::string refusedReplacement(const std::string& path);

// Who laid the file at path (its last component not followed) where another user did: "owner bernd,
// group einkauf, mode rw-------"; "" where it is this user's own or nothing is there.
std::string laidByAnother(const std::string& path);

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

// Creates path (nothing may be there, not even a link) with the access of the file open on like: its
// permission bits (no more than reading and writing), its access list and its group (or, where the
// maker may not give it, a list that names it: giveAccess), whatever the process's umask. Nobody but
// its maker may open it before it has that access. False when something appeared there first;
// throws host::Error (create failed) when the access cannot be given (the file made is then removed
// again).
bool createLike(const std::string& path, const DbFile& like, DbFile& file);

}  // namespace host::db
