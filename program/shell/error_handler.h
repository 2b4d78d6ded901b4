#pragma once
// The standard error handler the program runs with: a run-time error that nothing else handles
// (a data directory that is missing, a table that cannot be made or opened at start) is shown and
// ends the program, so that it never goes on with tables in an unknown state. Another station's
// lock, or a wait for one that ran out (the retryable sharing error), changed nothing: it is shown
// with the advice to try again, and the operation fails without ending the program.

#include <functional>
#include <string>

#include "platform/core/error.h"

namespace vorovoz {

// The text the handler shows, lines separated by ";": what failed in plain German by the generic
// and the operating-system code (the engine's own description is technical and goes to the error
// stream only), the file or the directory (a name ending in "/"), the codes, and that the program
// ends, or, for the retryable sharing error, that nothing changed and to try again.
std::string errorText(const host::Error& error);

// Installs the handler: it shows the error in the host's alert box, writes it to the standard error
// stream, and, unless it is the retryable sharing error, commits and closes every table and ends
// the process with exit status 1 through `end` (by default without running the destructors of a
// process whose threads may still run).
void installStandardErrorHandler(std::function<void(int)> end = {});

}  // namespace vorovoz
