#pragma once
// Directories: listing, creating, and the places the system looks for files.
//
// Directory names answered here are system text (code page 850) and end with exactly one "/"; an
// empty text means the place is unknown (no current directory, no home directory), never a made-up
// path. Safe to call from any thread; the system-directory override is meant for tests.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host::dirs {

struct Entry {
    std::string name;  // the entry's own name, system text
    int64_t size = 0;
    int64_t modified = 0;  // seconds since 1970
    bool directory = false;
};

// The entries that match pattern: a directory part resolved as file names are (osPath), then a last
// component that may hold "*" and "?" and is matched without regard to case; an empty last component
// matches everything. Directories are listed only when attributes holds "D" (any case); "." and ".."
// never. Sorted by name. Empty when nothing matches or the directory cannot be read.
std::vector<Entry> list(std::string_view pattern, std::string_view attributes = {});

// Creates one directory (its parent must exist); false on failure, with files::lastError set.
bool make(std::string_view path);

// The current directory of the process.
std::string current();
// The user's configuration directory: $XDG_CONFIG_HOME when it is an absolute path, else
// $HOME/.config (the home directory from the user database when HOME is unset).
std::string config();
// The user's documents folder: XDG_DOCUMENTS_DIR of the user-dirs.dirs file in config() when it
// names a folder other than the home directory, else $HOME/Dokumente or $HOME/Documents when one of
// them exists, else $HOME/Dokumente (which need not exist yet).
std::string documents();
// The system-wide configuration directory, "/etc/", unless a test has set another.
std::string system();
// Replaces the answer of system() until reset with nullopt; the text is used as given plus "/".
void setSystemDirectory(std::optional<std::string> directory);
// The directory for temporary files: $TMPDIR when it is an absolute path, else "/tmp/".
std::string temp();

}  // namespace host::dirs
