#pragma once
// The start-up step that makes every table and index file of the data model that is missing in the
// data directory (the runtime's default path).

namespace vorovoz {

// Shows the windows painted first (the main window, which the work would otherwise leave an empty
// frame) and runs the main status bar's "ProgressBar" meanwhile (when the application has one).
// Failures go to the error handler; a table that exists is never replaced, and a file whose state
// cannot be read (an I/O error, a broken link) is reported and left as it is, never taken for
// missing. Beyond what is missing it
// - builds every index of a table it had to create again, so that index files left over from an
//   earlier table do not point at records that are gone;
// - builds an index file again from its table that the database engine finds damaged or that does
//   not fit its table (another program changed the table without it, which the table's header
//   tells in one read: only then are the index's keys counted against the table's records, and
//   where they all are, every record compared with its key), and names each one so
//   rebuilt to the user in one box at the end; a rebuild is made only with the table opened
//   exclusively, as a station that has the table open would have its next save refused by the new
//   file: beside such a station the index is left as it is, and the box says so;
// - reports a data directory that is missing or that it cannot write to (the error handler ends
//   the program), naming the directory as an absolute path;
// - gives the request-number counter ANFRNR.DBF its one visible record when it has none (an
//   interrupted creation, or its record marked as deleted), keeping the last number given, and
//   starts a counter it makes anew at the highest request number in use;
// - makes what is missing under a lock on the data directory (its file VOROVOZ.LCK, which only the
//   owner and the group can open), so that programs starting together on one directory make each
//   file once; it is taken only when a file is missing and never held while a table is walked or
//   an index built again. It waits for the lock as long as the engine waits for a lock, then reports
//   another station's lock and makes nothing.
void CHECKINDEX();

}  // namespace vorovoz
