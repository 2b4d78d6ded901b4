/*
 * Keeps one process-wide registry of numbered work areas, the selected area and the engine names,
 * and carries calls by number or alias to the work area meant. Work areas are made the first time
 * their number is asked for and stay in the registry after their table is closed. Opening a table
 * settles its area, then its alias, then opens the file, and attaches the table last. Opening and
 * creating run inside handled(), so a failure there comes back as the call's result. At exit
 * closeAll() closes what is still open.
 */
#include "platform/db/database.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <map>
#include <memory>

#include "platform/core/cp850.h"
#include "platform/core/settings.h"
#include "platform/db/collation.h"
#include "platform/db/db_error.h"
#include "platform/db/db_path.h"
#include "platform/db/dbf_format.h"
#include "platform/db/unit_log.h"

namespace host::db {

namespace {

// Area numbers run from 1 to this. A number outside that range is refused by select() but means
// the selected area in area().
constexpr int kMaxArea = 65535;
constexpr const char* kTableEngine = "DBFDBE";
constexpr const char* kIndexEngine = "NTXDBE";
constexpr const char* kCombinedEngine = "DBFNTX";

// Names are kept in upper case in these lists, because known() converts only the name it looks
// for.
struct Engines {
    std::vector<std::string> loaded{kTableEngine, kIndexEngine, kCombinedEngine};
    std::string defaultName = kCombinedEngine;
    std::vector<std::string> failing;
};

// The selected number may have no entry in areas yet; area() makes it when it is first needed.
struct Registry {
    std::map<int, std::unique_ptr<WorkArea>> areas;
    int selected = 1;
    Engines engines;
};

// Never destroyed: work areas must outlive every static that an exit procedure might still reach,
// and closeAll() runs from atexit after them.
Registry& registry() {
    static Registry* instance = [] {
        // Built before the atexit registration, so that they outlive closeAll() at exit.
        collationTable(Collation::German);
        collationTable(Collation::Bytes);
        auto* r = new Registry;
        std::atexit([] { closeAll(); });
        return r;
    }();
    return *instance;
}

std::string upper(std::string_view text) {
    return cp850::upper(text);
}

bool known(const std::vector<std::string>& names, std::string_view name) {
    std::string wanted = upper(name);
    return std::find(names.begin(), names.end(), wanted) != names.end();
}

// Makes an alias of A-Z, 0-9 and underscore that does not begin with a digit: a base name
// "2nd-list" becomes "2ND_LIST" and then "_2ND_LIST". An empty base name gives "_".
std::string aliasFromFile(const std::string& path) {
    std::string alias = upper(baseName(path));
    for (char& c : alias)
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
            c = '_';
    if (alias.empty() || (alias[0] >= '0' && alias[0] <= '9'))
        alias.insert(alias.begin(), '_');
    return alias;
}

}  // namespace

// --- Engines ---------------------------------------------------------------------------------------

bool loadEngine(std::string_view name, bool /*hidden*/) {
    // Takes the table engine and the index engine alone; the combined one is added by buildEngine.
    // Loading an engine twice succeeds and adds no second entry.
    Engines& e = registry().engines;
    std::string n = upper(name);
    if (known(e.failing, n) || (n != kTableEngine && n != kIndexEngine))
        return false;
    if (!known(e.loaded, n))
        e.loaded.push_back(n);
    return true;
}

// Succeeds for the one combination served, and only while both its parts are loaded. Success also
// makes the combined engine the default.
bool buildEngine(std::string_view name, std::string_view tableEngine, std::string_view indexEngine) {
    Engines& e = registry().engines;
    std::string n = upper(name);
    if (known(e.failing, n) || n != kCombinedEngine || upper(tableEngine) != kTableEngine ||
        upper(indexEngine) != kIndexEngine || !known(e.loaded, kTableEngine) ||
        !known(e.loaded, kIndexEngine))
        return false;
    if (!known(e.loaded, n))
        e.loaded.push_back(n);
    e.defaultName = n;
    return true;
}

std::string defaultEngine() {
    return registry().engines.defaultName;
}

// Answers the name that was the default before, or an empty string when the new one is refused and
// nothing changes.
std::string setDefaultEngine(std::string_view name) {
    Engines& e = registry().engines;
    if (upper(name) != kCombinedEngine || !known(e.loaded, name))
        return {};
    return std::exchange(e.defaultName, upper(name));
}

std::string indexExtension() {
    return ".ntx";
}

void setFailingEngines(std::vector<std::string> names) {
    Engines& e = registry().engines;
    for (auto& n : names)
        n = upper(n);
    e.failing = std::move(names);
    // A failing engine counts as never loaded, so that building on it fails too.
    std::erase_if(e.loaded, [&](const std::string& n) { return known(e.failing, n); });
    // Engines no longer listed as failing are loaded again, so a call with an empty list brings
    // all three back.
    for (const char* n : {kTableEngine, kIndexEngine, kCombinedEngine})
        if (!known(e.failing, n) && !known(e.loaded, n))
            e.loaded.push_back(n);
}

// --- Work areas ----------------------------------------------------------------------------------------

int selected() {
    return registry().selected;
}

// The map holds pointers, so a reference given out here stays valid while other areas are added.
WorkArea& area(int number) {
    Registry& r = registry();
    if (number < 1 || number > kMaxArea)
        number = r.selected;
    auto& slot = r.areas[number];
    if (!slot)
        slot = std::make_unique<WorkArea>(number);
    return *slot;
}

bool select(int number) {
    if (number < 1 || number > kMaxArea)
        return false;
    registry().selected = number;
    return true;
}

int areaOf(std::string_view alias) {
    std::string wanted = upper(alias);
    // For a text of blanks alone, find_last_not_of gives npos, and npos + 1 wraps to 0, so the
    // whole text is erased and the answer is 0.
    wanted.erase(wanted.find_last_not_of(' ') + 1);
    wanted.erase(0, wanted.find_first_not_of(' '));
    if (wanted.empty())
        return 0;
    for (auto& [number, a] : registry().areas)
        if (a->used() && a->alias() == wanted)
            return number;
    return 0;
}

bool selectAlias(std::string_view alias) {
    int n = areaOf(alias);
    return n > 0 && select(n);
}

// Takes the lowest number whose area was never made or holds no table. When none is free, it
// answers 0 and leaves the selection as it was.
int selectFree() {
    Registry& r = registry();
    for (int n = 1; n <= kMaxArea; ++n) {
        auto it = r.areas.find(n);
        if (it == r.areas.end() || !it->second->used()) {
            r.selected = n;
            return n;
        }
    }
    return 0;
}

std::string alias(int number) {
    return area(number).alias();
}

// Asking about a number makes its work area if there was none, and a number out of range answers
// for the selected area.
bool used(int number) {
    return area(number).used();
}

// An unknown alias is reported through handled() and gives an empty value without running fn.
Value evalInArea(std::string_view alias, const Block& fn) {
    int n = areaOf(alias);
    if (n == 0) {
        handled([&] { fail("alias " + std::string(alias) + " does not exist", {}, gen::kNoAlias); });
        return {};
    }
    // The destructor selects the former area again also when fn throws or selects another area
    // itself.
    struct Restore {
        int previous = selected();
        ~Restore() { select(previous); }
    } restore;
    select(n);
    return fn();
}

// --- Tables ------------------------------------------------------------------------------------------------

bool open(std::string_view file, const OpenOptions& options) {
    if (options.newArea)
        selectFree();
    WorkArea& target = area();
    // Closed before the new file is looked at, so the old table's alias is free for the new one;
    // an open that then fails does not bring the old table back.
    target.close();
    return handled([&] {
        if (!options.engine.empty() && upper(options.engine) != kCombinedEngine)
            fail("unknown database engine " + options.engine, std::string(file), gen::kArgument);
        if (!known(registry().engines.loaded, kCombinedEngine))
            fail("database engine " + std::string(kCombinedEngine) + " is not available", std::string(file),
                 gen::kArgument);
        std::string path = resolveDbPath(file, ".dbf");
        std::string name;
        if (options.alias) {
            name = upper(*options.alias);
            name.erase(name.find_last_not_of(' ') + 1);
            name.erase(0, name.find_first_not_of(' '));
            if (name.empty())
                fail("empty alias", path, gen::kNoAlias);
            if (areaOf(name) != 0)
                fail("alias " + name + " is already in use", path, gen::kNoAlias);
        } else {
            name = aliasFromFile(path);
            // An alias made from the file name gives way where one asked for by the caller fails:
            // with KUNDEN in use, the same name opened in area 3 becomes KUNDEN_3.
            if (areaOf(name) != 0)
                name += "_" + std::to_string(target.number());
        }
        std::unique_ptr<DbfTable> table =
            DbfTable::open(path, options.readOnly, options.shared ? Sharing::Shared : Sharing::Exclusive);
        // Reached only once the table is open, so a failure above attaches nothing to the area.
        target.attach(std::move(table), name);
    });
}

bool createTable(std::string_view file, const std::vector<FieldDefinition>& fields) {
    return handled([&] {
        std::string path = resolveDbPath(file, ".dbf");
        struct stat st;
        if (::stat(path.c_str(), &st) == 0) {
            // Replacing a table that another holder uses would pull it from under them.
            DbFile existing = DbFile::open(path, OpenMode::ReadWrite);
            if (!existing.tryLock(dbf::kExclusiveStart, dbf::kExclusiveLength))
                fail("table is in use by another station", path, gen::kSharing, EACCES);
        }
        DbfTable::create(path, fields);
    });
}

bool createNewTable(std::string_view file, const std::vector<FieldDefinition>& fields) {
    return handled([&] { DbfTable::create(resolveDbPath(file, ".dbf"), fields, true); });
}

bool close(int number) {
    return area(number).close();
}

void closeAll() {
    for (auto& [number, a] : registry().areas) {
        // Each area has its own try, so an error in one does not keep the others from being
        // closed.
        try {
            a->close();
        } catch (...) {
            // At exit nothing can take the error any more; close() has released the area.
        }
    }
    // A reader's told records its close could not take out of the log (another station's long save
    // held the header lock): out now, before the process's end lets go of the lock that names it.
    UnitLog::takeOutBeforeExit();
}

Block fieldBlock(std::string_view name, int number) {
    // The area is settled when the block is made: a later select() does not move the block to
    // another area.
    if (number < 1 || number > kMaxArea)
        number = selected();
    std::string field(name);
    // The field is looked up by name at each call, so the block follows whatever table the area
    // holds then; a field not found gives an empty value. Without arguments the block reads,
    // otherwise it writes the first one.
    return Block([field, number](const Args& args) -> Value {
        WorkArea& a = area(number);
        int pos = a.fieldPos(field);
        if (pos == 0)
            return {};
        if (args.empty())
            return a.fieldGet(pos);
        // A refused write answers nothing: the value was not stored.
        return a.fieldPut(pos, args[0]) ? args[0] : Value();
    });
}

}  // namespace host::db
