#pragma once
// The standard error handler the program runs with. An error of a file (one another station holds,
// another program replaced, wrote or damaged, a disk that failed) fails the operation: it is shown
// with what happened and what to do, and the program goes on with every window and what the user
// typed in it. A data directory that is missing or cannot be written, and a fault of the program
// itself (a value of the wrong type for its field), end the program, so that it never goes on with
// tables in an unknown state.

#include <functional>
#include <optional>
#include <string>

#include "platform/core/error.h"
#include "platform/db/sole_opener_lease.h"
#include "program/services/file_operation.h"

namespace vorovoz {

// The program of another station that has a file alone, as the system lists it.
using StationHolder = host::db::SoleOpenerLease::Holder;

// True for the errors the program ends on (see above).
bool endsTheProgram(const host::Error& error);

// The text the handler shows, lines separated by ";": what failed in plain German by the generic
// and the operating-system code (the engine's own description is technical and goes to the error
// stream only), the file or the directory (a name ending in "/"), the codes, and that the program
// ends, or what the user may do: for the retryable sharing error that nothing changed and to try
// again, and, when the program that has the file alone is known, whose it is and whether it is
// stopped, so that the user knows whom to ask; else that the program goes on with the windows'
// edits (and what the operation under way has done for good, or what its stop leaves the user with
// in its own words) and how the file is set right: within an operation of a window, that the window
// opens the file again and the user saves or tries again.
std::string errorText(const host::Error& error, const std::optional<StationHolder>& holder = std::nullopt,
                      const FileOperation* operation = nullptr);

// The text of the box for what the engine tells that failed nothing (host::gen::kForeignChangeReplaced:
// confirmed changes the table may have lacked, written again whole field by field over values another
// program changed since): what happened, in how many records, the table's file, and, where an
// operation of a window heard it (and so goes on with the table open), that the program goes on.
std::string noticeText(const host::Error& notice, const FileOperation* operation = nullptr);

// For a sharing error on a file: the program that has the file alone now, if the system lists one.
std::optional<StationHolder> stationHolding(const host::Error& error);

// Installs the handler: it shows the error in the host's alert box (one at a time, and one for an
// operation: an error met again while its box is up, or after the operation's first, goes to the
// error stream only), in the words of the operation under way, writes it to the standard error
// stream, and answers false; for an error that ends the program it first commits and closes every
// table and ends the process with exit status 1 through `end` (by default without running the
// destructors of a process whose threads may still run). Installs the notice handler too, which
// shows each notice of the engine in an information box ("Hinweis", noticeText) and writes it to the
// error stream.
void installStandardErrorHandler(std::function<void(int)> end = {});

}  // namespace vorovoz
