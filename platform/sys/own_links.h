#pragma once
// Symbolic links a user's program may follow to the user's own files. Where others may write the
// folder a name lies in (a start folder the group shares), anyone there could lay a link at the name
// and have the user's program read or write any file the user may: the user's shell start-up or
// key files. So a link is followed only where nobody but the user could have laid it: the link is
// the user's own (or the superuser's) and so is its folder, which nobody else may write. Safe to call
// from any thread.

#include <string>

namespace host::files {

// The file osPath (system text) stands for: itself when it is no link, else the end of its chain of
// links, each followed only as the header says (a relative target counts from the link's folder).
// False with lastError ELOOP for a link laid where another could have laid it, or a chain that never
// ends; the caller then neither reads nor writes through it.
bool followOwnLinks(std::string osPath, std::string* target);

}  // namespace host::files
