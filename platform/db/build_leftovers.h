#pragma once
// What a build of an index leaves behind when its process is killed before the rename that puts the
// new file in place: the temporary file beside the index (temporaryNameBeside: the index's name,
// ".tmp" and twelve capital letters and digits), as large as the index. Nobody else removes it.

#include <string>
#include <vector>

namespace host::db {

// The leftovers beside the index at indexPath: entries of that pattern that are regular files with
// one name (a link, a folder, a pipe or a second name of another file at such a name is no leftover).
std::vector<std::string> buildLeftovers(const std::string& indexPath);

// Removes them. REQUIRES that no build of the index can be running: the caller holds its table's
// file lock, which every build holds, or has the table open exclusively. A file this station may not
// remove (a folder with the sticky bit, another member's file) stays. Answers how many went.
int removeBuildLeftovers(const std::string& indexPath);

}  // namespace host::db
