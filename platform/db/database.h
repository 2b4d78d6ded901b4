#pragma once
// The database engine of the runtime: engines, numbered work areas, the selected area, opening,
// creating and closing tables. Record operations are methods of the WorkArea (work_area.h);
// area() answers the selected one, so moving the selected area one record on is
// db::area().skip(1). What the files hold and how stations share them: docs/database-files.md.
//
// Threads: the GUI thread only. Errors: through the error handler, as db_error.h says.
//
// Names: a table or index name without a directory lies in the default path (settings); names are
// matched case-insensitively against existing files, new files get the name as written; a table
// name without an extension gets ".dbf", an index name ".ntx" (db_path.h).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/value.h"
#include "platform/db/dbf_table.h"
#include "platform/db/work_area.h"

namespace host::db {

// --- Engines: loading, building, the default engine -------------------------------------------------
// There is one built-in engine on this platform; loading and building only record the names, so that
// the start-up hooks run as written. "DBFDBE" and "NTXDBE" load; "DBFNTX" is built from them and is
// the default from the start.
bool loadEngine(std::string_view name, bool hidden = true);
bool buildEngine(std::string_view name, std::string_view tableEngine, std::string_view indexEngine);
std::string defaultEngine();
// Answers the previous default; an engine that is not loaded or built leaves it and answers "".
std::string setDefaultEngine(std::string_view name);
// The index-file extension of the default engine: ".ntx".
std::string indexExtension();
// Test hook: loading or building an engine of one of these names fails. Empty: none fails.
void setFailingEngines(std::vector<std::string> names);

// --- Work areas ----------------------------------------------------------------------------------------
// The selected area's number (1 at start).
int selected();
// The selected area, or area n (1 to 65535). An area object lives as long as the process.
WorkArea& area(int number = 0);
// Selects area n (1 to 65535); false for another number.
bool select(int number);
// Selects the area with this alias (any case); false, and nothing changes, for an unknown alias.
bool selectAlias(std::string_view alias);
// The number of the area with this alias, 0 when none has it.
int areaOf(std::string_view alias);
// Selects the lowest free area and answers its number.
int selectFree();
// The alias of area n; "" for a free area.
std::string alias(int number = 0);
bool used(int number = 0);

// Runs fn with the area of the alias selected and selects the previous area again, also when fn
// throws. An unknown alias is an error (code 15) and fn does not run.
Value evalInArea(std::string_view alias, const Block& fn);

// --- Tables --------------------------------------------------------------------------------------------
// The runtime's defaults; the setters chain: open("LIEF", OpenOptions().setShared(false)).
struct OpenOptions {
    bool newArea = true;
    std::string engine;                // "": the default engine
    std::optional<std::string> alias;  // nothing: derived from the file name
    bool shared = true;
    bool readOnly = false;

    OpenOptions& setNewArea(bool on) { return newArea = on, *this; }
    OpenOptions& setEngine(std::string name) { return engine = std::move(name), *this; }
    OpenOptions& setAlias(std::optional<std::string> name) { return alias = std::move(name), *this; }
    OpenOptions& setShared(bool on) { return shared = on, *this; }
    OpenOptions& setReadOnly(bool on) { return readOnly = on, *this; }
};

// Opens the table in the selected area, or first selects the lowest free area (newArea); a table
// open in the selected area is closed first. Without an alias the alias is the file's base name in
// capitals, and when another area uses it, that name + "_" + the area number ("USER_3"). A given
// alias in use elsewhere is an error. On failure (error handler answering false) no table is open
// in the area and the answer is false; the free area stays selected.
bool open(std::string_view file, const OpenOptions& options = {});

// Creates a table (replacing a file of that name) with the fields in the order given. The table is
// not opened. Fails for an invalid structure (code 1), an exclusive or locked holder of an existing
// file of that name (71), or an I/O error.
bool createTable(std::string_view file, const std::vector<FieldDefinition>& fields);
// The same for a table that must not exist yet: when a file of that name exists, or appears while the
// table is written, nothing is replaced and the call fails (code 20, OS code EEXIST).
bool createNewTable(std::string_view file, const std::vector<FieldDefinition>& fields);

// Closes the selected area's table, or area n's.
bool close(int number = 0);
// Commits and closes every area; the host's exit procedure calls it. Areas stay selectable.
void closeAll();

// The field binding of a field of a work area: a callable that reads field `name` of area `number`
// (0: the area selected when the callable is made) with no argument and writes its argument when given one,
// answering the value read or written (nothing when the engine refused the write). It names the area by
// number, so it serves whatever table is open there; an unknown field reads nothing and writes nothing.
Block fieldBlock(std::string_view name, int number = 0);

}  // namespace host::db
