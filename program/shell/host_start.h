#pragma once
// What the host runtime does around the program: the display, the library's real boxes and bars,
// the standard error handler, the three start-up hooks and, when the main procedure returns, the
// exit procedure that commits and closes every table.

namespace vorovoz {

// Runs the program on the calling thread (the GUI thread); answers the process's exit status.
int runHost();

}  // namespace vorovoz
