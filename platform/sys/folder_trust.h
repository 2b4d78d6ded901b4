#pragma once
// Whether a file found in a folder may be taken as the one meant to lie there. Whoever may change a
// folder's entries may move into a name there any file they may rename where it lies, a private
// text of the user's included (exchanged in with renameat2 and RENAME_EXCHANGE, or moved to a free
// name); a file keeps its owner wherever it is moved. So where others may change the folder, a file
// is taken only as its folder's owner's, or as the user's own where the user may add files there
// and so may have made it. Judged from the folder's owner and access list and the kernel's answer
// for the user's rights, never from a user database. Safe to call from any thread.

#include <sys/stat.h>

#include <cerrno>

namespace host::files {

// The error code of a file refused by trustedInFolder: no file operation of the system gives it.
inline constexpr int kLaidByAnother = EUSERS;

// Whether file (the state of a file in the open folder; a descriptor for path operations only will
// do) is one of these: any file where nobody but the user and the superuser may change the folder;
// else a file of the folder's owner, or the user's own where the user may add files to the folder.
// False with lastError set: kLaidByAnother, or the system's code where the folder's list cannot be
// read.
bool trustedInFolder(int folder, const struct stat& file);

// Whether file is taken from the folder as its owner's alone: another's file, its folder owner's, in a
// folder others may change. A save that put a new file of the user's in its place would leave the
// others who read it there a file they no longer take. False also where the folder's list cannot be
// read (lastError set).
bool takenAsFolderOwners(int folder, const struct stat& file);

// Whether anyone but the user and the superuser may change the entries of folder (open; for path
// operations only will do): its owner, a user its list names with the right to write, or any group
// or everyone else with it. True also where the folder's list cannot be read (lastError set).
bool othersMayChangeFolder(int folder);

}  // namespace host::files
