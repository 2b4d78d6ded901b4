#pragma once
// Opening tables: DBOPEN, the library's one way of opening a table, and the table-open group.
//
// For the time of its open DBOPEN replaces the process's error handler by one that tells the user
// what went wrong (the engine's description and the file) and offers Retry for sharing conflicts
// (generic code 71); the previous handler is back on every way out of DBOPEN. GUI thread only; the
// group list and group mode are process-wide.

#include <optional>

#include "platform/core/value.h"

// Opens cFile. Arguments (another type than the one named takes the default):
//   lNewArea  (true)  open in the lowest free work area, which stays selected after a successful open
//   cDbe      (the default engine; also for "")
//   cFile     the table's file name, with or without directory and extension
//   cAlias    (derived from the file name by the engine)
//   lShared   (true)  lReadOnly (false)
//   lIndex    (true)  add the index file of the table's own name (its extension replaced by the
//                     engine's index extension, in the table's directory) when it exists
//   lMsg      (true)  tell the user about a failed open; false fails silently
// Answers true when the table is open. A failed open leaves no table open and selects again the
// work area that was selected before the call; an index file that exists but cannot be added fails
// the open too, since a table written without its index would leave that index stale for every
// station.
// In group mode (DBBEGINOPEN) a successful open adds the alias to the group list; a failed open
// closes the group's tables, ends group mode and throws host::Break without a value to the caller's
// recovery point instead of answering.
bool DBOPEN(const host::Value& lNewArea, const host::Value& cDbe, const host::Value& cFile,
            const host::Value& cAlias = {}, const host::Value& lShared = {},
            const host::Value& lReadOnly = {}, const host::Value& lIndex = {}, const host::Value& lMsg = {});

// Whether DBOPEN hands an open's error, but for the retryable sharing condition (which keeps its
// Retry box), to the error handler it replaced instead of showing the engine's description: an
// application that tells the engine's errors in its own words, with what each means for its files,
// installs such a handler and switches this on. The open then fails as after the library's box.
// Off at start; without a handler to hand the error to, the library's box is shown. Answers the
// setting before; given a value, stores it.
bool DbOpenErrorsToHandler(std::optional<bool> on = {});

// Starts a group: empties the group list and switches group mode on until DBENDOPEN.
void DBBEGINOPEN();
// Closes the table of every work area in the group list, in list order, keeping the caller's
// selection; empties the list. Group mode stays as it is.
void DBRECOVEROPEN();
// Ends the group: empties the group list (closing nothing) and switches group mode off.
void DBENDOPEN();

// The aliases of the group list, in the order opened; for tests and diagnostics.
host::Value DbOpenGroupList();
