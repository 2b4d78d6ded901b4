#pragma once
// Whether an open file is still reached by the name it was opened by, once the folder has settled.
// A name being removed still leads to its file for a moment after the file's count of names has
// dropped: a second name of another user's file, laid at a name and removed again over and over,
// can show there as the file's only name, at the open file and at the name alike. Every change of a
// name holds its folder until it is done, and a look-up of a name the folder has never had waits
// for it; after that, a name that was being removed is gone, and the open file's own entry says so.
// Safe to call from any thread.

#include <string>

namespace host::files {

// Whether the open file fd is still reached by name (a path counted from the folder at, or from the
// working folder with AT_FDCWD) once every change of a name in its folder begun before the call is
// done. False with errno ESTALE where the name fd was opened by has gone or leads elsewhere, or the
// system's code where /proc cannot tell.
bool settledOnName(int fd, int at, const std::string& name);

}  // namespace host::files
