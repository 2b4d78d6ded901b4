#include "library/data/table_open.h"

#include <filesystem>
#include <string>
#include <vector>

#include "library/base/conversions.h"
#include "library/data/data_messages.h"
#include "platform/db/database.h"
#include "platform/db/db_error.h"
#include "platform/db/db_path.h"
#include "platform/sys/files.h"

namespace {

struct OpenState {
    std::vector<std::string> group;
    bool groupMode = false;
    bool errorsToHandler = false;
    std::string opening;  // the file name of the attempt in progress, for the error box
};

OpenState& state() {
    static OpenState s;
    return s;
}

// Installs an error handler for a scope and puts the previous one back on every way out.
class HandlerSwap {
public:
    explicit HandlerSwap(host::ErrorHandler handler) : previous_(host::setErrorHandler(std::move(handler))) {}
    ~HandlerSwap() { restore(); }
    HandlerSwap(const HandlerSwap&) = delete;
    HandlerSwap& operator=(const HandlerSwap&) = delete;

    void restore() {
        if (!restored_)
            host::setErrorHandler(std::move(previous_));
        restored_ = true;
    }

private:
    host::ErrorHandler previous_;
    bool restored_ = false;
};

// Ends a failed attempt: throws a break with 0 (give up) or 1 (try again), or answers false to
// leave the failure to the engine's default handling. `previous` is the handler DBOPEN replaced.
bool APPDBERROR(const host::Error& error, bool lMsg, const host::ErrorHandler& previous) {
    if (!lMsg)
        throw host::Break{0};
    // The engine's description is technical and English; an application that words the engine's
    // errors tells the user what the error means for the file and what can be done, which the
    // description alone may say wrongly (a table refused for what another program wrote after a
    // station's changes reads as one to restore, which loses those changes).
    if (state().errorsToHandler && previous && error.genCode != host::Error::kSharingViolation) {
        previous(error);
        return false;
    }
    std::string text =
        error.description + ";File: " + (error.fileName.empty() ? state().opening : error.fileName);
    if (error.genCode == host::Error::kSharingViolation) {
        int answer = DataConfirmBox({}, text, "OS-Error: " + NTRIM(error.osCode),
                                    data_box::kStyleAbortRetryIgnore, data_box::kIconStop);
        throw host::Break{answer == data_box::kRetry ? 1 : 0};
    }
    DataErrorBox(text, "Error");
    return false;
}

// The index file of the table's own name: the extension of the file name (not of a directory)
// replaced by the engine's index extension.
std::string indexFileOf(const std::string& file, const std::string& extension) {
    std::filesystem::path path(file);
    if (path.filename().string().find('.') != std::string::npos)
        path.replace_extension();
    return path.string() + extension;
}

bool OPENDBEX(bool newArea, const std::string& engine, const host::Value& cFile, const host::Value& cAlias,
              const host::Value& lShared, const host::Value& lReadOnly, const host::Value& lIndex) {
    host::db::OpenOptions options;
    options.setNewArea(newArea)
        .setEngine(engine)
        .setShared(lShared.isLogical() ? lShared.logical() : true)
        .setReadOnly(lReadOnly.isLogical() && lReadOnly.logical());
    if (cAlias.isText() && !cAlias.text().empty())
        options.setAlias(cAlias.text());
    // The engine's own answer: a reopen of the same file in the same area keeps its alias and is
    // still a successful open.
    if (!host::db::open(cFile.text(), options))
        return false;

    std::string extension = host::db::indexExtension();
    if (!(lIndex.isLogical() ? lIndex.logical() : true) || extension.empty())
        return true;
    // Resolved as the engine resolves names (default path, any case), so that the existence test
    // looks where the engine will open it.
    std::string index = host::db::resolveDbPath(indexFileOf(cFile.text(), extension), extension);
    if (!host::files::exists(index))
        return true;
    bool added = false;
    try {
        added = host::db::area().addIndex(index);
    } catch (...) {
        host::db::close();
        throw;
    }
    if (!added)
        host::db::close();
    return added;
}

}  // namespace

bool DBOPEN(const host::Value& lNewArea, const host::Value& cDbe, const host::Value& cFile,
            const host::Value& cAlias, const host::Value& lShared, const host::Value& lReadOnly,
            const host::Value& lIndex, const host::Value& lMsg) {
    bool msg = lMsg.isLogical() ? lMsg.logical() : true;
    std::string engine = cDbe.isText() && !cDbe.text().empty() ? cDbe.text() : host::db::defaultEngine();
    bool newArea = lNewArea.isLogical() ? lNewArea.logical() : true;

    int before = host::db::selected();
    if (newArea)
        host::db::selectFree();
    HandlerSwap swap([msg, previous = host::errorHandler()](const host::Error& error) {
        return APPDBERROR(error, msg, previous);
    });

    bool opened = false;
    for (;;) {
        try {
            state().opening = cFile.text();
            opened = OPENDBEX(newArea, engine, cFile, cAlias, lShared, lReadOnly, lIndex);
        } catch (const host::Break& exit) {
            if (exit.value.isNumber() && exit.value.number() != 0)
                continue;
        }
        break;
    }

    if (!opened) {
        // The caller's work area, not an empty one, stays current after a failed open.
        host::db::select(before);
        if (state().groupMode) {
            DBRECOVEROPEN();
            state().groupMode = false;
            swap.restore();
            throw host::Break{};
        }
        return false;
    }
    if (state().groupMode)
        state().group.push_back(host::db::alias());
    return true;
}

bool DbOpenErrorsToHandler(std::optional<bool> on) {
    bool before = state().errorsToHandler;
    if (on)
        state().errorsToHandler = *on;
    return before;
}

void DBBEGINOPEN() {
    state().group.clear();
    state().groupMode = true;
}

void DBRECOVEROPEN() {
    int before = host::db::selected();
    for (const std::string& alias : state().group) {
        int number = host::db::areaOf(alias);
        if (number > 0 && host::db::select(number))
            host::db::close();
    }
    host::db::select(before);
    state().group.clear();
}

void DBENDOPEN() {
    state().group.clear();
    state().groupMode = false;
}

host::Value DbOpenGroupList() {
    host::Array aliases(state().group.begin(), state().group.end());
    return host::Value::array(std::move(aliases));
}
