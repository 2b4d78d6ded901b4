#pragma once
// Names of tables and index files as the program gives them, turned into paths on disk.

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/db/db_file.h"

namespace host::db {

// "\" and "/" both separate directories. A name without a directory lies in the default path
// (settings); a name without an extension gets the given one (".dbf", ".ntx"). Each component that
// exists on disk is matched case-insensitively (an exact match first); the rest keep the case
// given, so new files get the name as written. Names are system text (code page 850); the path
// answered is the one on disk, in UTF-8.
std::string resolveDbPath(std::string_view name, std::string_view extension);

// What the close of a file opened by openDbPath does with its description.
enum class AtClose {
    Close,
    // Keeps it for the next open of the same file by the same name in this process
    // (kept_descriptors.h): for an index's description alone.
    KeepForNextOpen,
};

// Opens the file the name resolves to, trying the name as written before matching it in any case:
// the common case costs one call. Throws host::Error as DbFile::open does, naming the resolved path;
// for writing, opens and checks it as openChecked does (checked_file.h). With KeepForNextOpen, a
// description of the name as written that a close kept is taken where reopenKept finds it still
// fit, and the file's close keeps its description in turn.
DbFile openDbPath(std::string_view name, std::string_view extension, OpenMode mode,
                  AtClose atClose = AtClose::Close);

// Whether two paths are spelt alike up to their last separators, and so lie in one folder whatever
// that folder is (the default path, as a rule); false tells nothing.
bool sameFolderSpelling(std::string_view a, std::string_view b);

// The absolute path of the file at path, without "." or doubled separators. A ".." is taken as the
// file system takes it, after the folder before it: past a linked folder it leads out of the folder
// the link leads to, which the letters of the path do not tell. So the folder of the path answered is
// the one the file lies in, as an open by path reaches it (where that folder cannot be asked, the
// letters alone).
std::filesystem::path absolutePath(std::string_view path);

// The file name without directory and extension ("data/Lief.dbf" -> "Lief").
std::string baseName(std::string_view path);

}  // namespace host::db
