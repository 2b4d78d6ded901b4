#pragma once
// The one rule for every file the engine writes (docs/database-files.md, "Files the engine
// writes"). A data directory is shared: anyone of its group may lay a link, a hard link, a pipe or a
// file of their own under a name the engine writes, or rename one over it between two opens. So a
// file is opened once, by its name, never through a link laid at that name and without waiting for
// a pipe, and checked there, on the open description: a regular file with one name, the file
// expected where one is expected. Every later read or write goes through that description; nothing is
// opened again by its name to be written. Which files a log's units may go into is log_writers.h's.
//
// Failures throw host::Error naming the file and saying why it was refused.

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <utility>

#include "platform/db/db_error.h"
#include "platform/db/db_file.h"

namespace host::db {

// What an open file must be beyond a regular file with one name that no link led to.
struct FileCheck {
    // The file (device, inode) the name must lead to; zeros: whichever.
    std::pair<uint64_t, uint64_t> identity{0, 0};
    // The generic code of a refusal (the damage error by default).
    int refusal = gen::kCorruption;
};

// Opens path without following a link at its last component and without blocking (a station's
// lease waited for at most the lock wait: openWithoutHanging), and checks the open file as FileCheck
// says; then asks the name again, which must still lead to the file opened, and to it alone. False
// when nothing is there, also when the name was removed between the open and that last look. A
// link, a pipe, a device, a directory, a file with more than one name (also one given it while it
// was being opened, and one mounted at its name from another place) or another file than the one
// expected (also one put at the name after the open) throws the refusal naming the file and why (OS
// code ELOOP for a link, EMLINK for hard links and a file mounted at its name, ESTALE for another
// file); a refused permission names the user and the file's owner, group and mode.
bool openChecked(const std::string& path, OpenMode mode, DbFile& file, const FileCheck& check = {});

// As openChecked, for a file that must be there: nothing at path is the open error (21, ENOENT).
DbFile openExisting(const std::string& path, OpenMode mode, const FileCheck& check = {});

// The description of path a close kept (kept_descriptors.h) for an open with that mode, taken where
// the name still leads to its file as the open's rule finds it (for writing: no link at the name, one
// name) and the process may still open it so, the kernel judging the file's mode, owner, group and
// access list as they are now, and for writing it is not to be appended to only; false (the kept
// description closed, where one was) where not, the caller then opens the file as before. Two calls.
// The file's size is the one found (sizeWhenChecked). Throws only what the test hook's "opened"
// injects.
bool reopenKept(const std::string& path, OpenMode mode, DbFile& file);

// Checks a file already open (a table's description before recovery writes through it) as
// openChecked checks what it opens; one call.
void checkOpened(const DbFile& file, const FileCheck& check = {});

// A description for writing of the file `file` has open for reading, made from the open descriptor
// and not from the name, so that it is the same file whatever the name leads to now; checked as
// checkOpened checks. Throws the open error when the system refuses it.
DbFile reopenForWriting(const DbFile& file, const FileCheck& check = {});

}  // namespace host::db
