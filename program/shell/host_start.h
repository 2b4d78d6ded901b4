#pragma once
// What the host runtime does around the program: the display, the library's real boxes and bars,
// the standard error handler, the three start-up hooks and, when the main procedure returns, the
// exit procedure that commits and closes every table.

#include <functional>

namespace vorovoz {

// Runs the program on the calling thread (the GUI thread); answers the process's exit status, to be
// returned from main at once. The calling thread keeps the host lock: the exit handlers run under it.
// afterDisplay runs once the display is up, before the first hook (a test build adds its probe).
int runHost(const std::function<void()>& afterDisplay = {});

}  // namespace vorovoz
