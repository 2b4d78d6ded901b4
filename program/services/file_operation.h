#pragma once
// An operation the user asked for (a save, a delete, a move, a search, a list) while the engine works
// on the files: the errors of a file it meets are noted for whoever runs it, who decides how the
// window goes on (record_window.h: opened again, or taking no more writes), and the program's error
// handler reads from it what to tell the user: whether the operation was stopped or what of it is
// done already, and whether to save or try again. One box per operation: a walk, or a window drawn
// again, meets the same damaged file again and again, and one box says what there is to say.
//
// Scopes nest; the innermost is the operation under way and alone notes an error met while it is. A
// look within a save or a change (a lookup validated for the save) is told as part of it. Each
// puts the error handler it found back when it ends. GUI thread only.

#include <string>
#include <vector>

#include "platform/db/db_error.h"

namespace vorovoz {

class FileOperation {
public:
    enum class Kind {
        save,    // stores the window's edits
        remove,  // deletes the record the window shows
        change,  // any other write: a new record, a group's members
        look,    // moves, searches, lookups, lists and printouts: writes nothing
    };

    explicit FileOperation(Kind kind);
    ~FileOperation();
    FileOperation(const FileOperation&) = delete;
    FileOperation& operator=(const FileOperation&) = delete;

    Kind kind() const { return kind_; }
    // What the operation has done for good ("Der Lieferant wurde gelöscht."): an error met after it
    // undoes none of it, and the box says so instead of that the operation was stopped.
    void done(std::string what) { done_ = std::move(what); }
    const std::string& whatIsDone() const { return done_; }
    // What a stop of the operation leaves the user with, where "Der Vorgang wurde abgebrochen." says
    // too little to go on rightly ("Es wurde kein neuer Datensatz angefangen: das Fenster zeigt
    // weiter ..."): it says what the window shows now and what to do, in place of the plea to try
    // again.
    void ifStopped(std::string what) { ifStopped_ = std::move(what); }
    const std::string& whatIfStopped() const { return ifStopped_; }
    // The errors offered to the error handler while this was the operation under way, in order.
    const std::vector<host::Error>& errors() const { return errors_; }
    // Takes them for the caller to act on. Those not taken are the outer operation's when this one
    // ends: a dialog's search is part of the window's operation that opened the dialog.
    std::vector<host::Error> takeErrors() { return std::move(errors_); }
    // For the error handler: true for the first box of the operation, false after it.
    bool takeBox();

    // The operation under way; null outside any.
    static FileOperation* current();
    // Whether the operation under way has met an error so far (false outside any): what it does
    // next would rest on what a failed step did not read or write.
    static bool metError() { return current() && !current()->errors().empty(); }

private:
    Kind kind_;
    std::string done_;
    std::string ifStopped_;
    std::vector<host::Error> errors_;
    bool boxTaken_ = false;
    FileOperation* outer_;
    host::ErrorHandler previous_;
};

}  // namespace vorovoz
