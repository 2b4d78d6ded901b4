#pragma once
// Adding a table's index files to the work area of a window, building again under the table's file
// lock one that is missing, damaged or noted to be built again: so that whichever station opens the
// table first while no other holds a lock of it sets the index right, and no window ends the program
// or works on without an index every writer of the table must keep current.

#include <string>
#include <vector>

namespace vorovoz {

// Adds the files (of the program's tables) to the selected work area in the order given, as
// WorkArea::addIndexes does. One that is missing, damaged or noted to be built again is built from
// the table's records when the table's file lock can be had (no other station holds a lock of it)
// and then added, and so is one that does not hold a table another program wrote since the last
// check (records appended without their keys, another table put in place), which the table's header
// tells and a comparison of every record with its keys shows; what another program may not have
// written (a link or a second name at its name) is replaced by the built file, never written through. Answers true when every file was added; else
// the user was told in a box which index cannot be opened and why (the error handler's box for an
// error it alone can explain), the files before it stay in the order list, and the answer is false.
bool addTableIndexes(const std::vector<std::string>& files);

}  // namespace vorovoz
