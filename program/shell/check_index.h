#pragma once
// The start-up step that makes every table and index file of the data model that is missing in the
// data directory (the runtime's default path).

namespace vorovoz {

// Runs the main status bar's "ProgressBar" meanwhile (when the application has one). Failures go to
// the error handler; a table that exists is never replaced, and a file whose state cannot be read (an
// I/O error, a broken link) is reported and left as it is, never taken for missing. Beyond what is
// missing it
// - builds every index of a table it had to create again, so that index files left over from an
//   earlier table do not point at records that are gone;
// - builds an index file again from its table that the database engine finds damaged or that does
//   not fit its table (another program changed the table without it: every record is compared with
//   its key), and names each one so rebuilt to the user in one box at the end;
// - reports a data directory that is missing or that it cannot write to (the error handler ends
//   the program), naming the directory as an absolute path;
// - gives the request-number counter ANFRNR.DBF its one visible record when it has none (an
//   interrupted creation, or its record marked as deleted), keeping the last number given, and
//   starts a counter it makes anew at the highest request number in use;
// - works under a lock on the data directory (its file VOROVOZ.LCK, which only the owner and the
//   group can open), so that programs starting together on one directory make each file once; it
//   waits for the lock as long as the engine waits for a lock, then reports another station's lock.
void CHECKINDEX();

}  // namespace vorovoz
