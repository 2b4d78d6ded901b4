#pragma once
// The field writes of a save, watched: a value the engine refuses to store in its field (a number
// too wide, a value of the wrong type, a record not held) must not end the program, as other engine
// errors may, nor be passed over as if it were stored; it ends the save, and the user is told
// which field refused. Every other error goes to the handler installed before, as without the watch.
//
// GUI thread only; the watch is a scope and puts the previous handler back when it ends.

#include <optional>

#include "platform/db/db_error.h"

class FieldWriteWatch {
public:
    FieldWriteWatch();
    ~FieldWriteWatch();
    FieldWriteWatch(const FieldWriteWatch&) = delete;
    FieldWriteWatch& operator=(const FieldWriteWatch&) = delete;

    // The first field write refused since the watch began; the engine wrote nothing of it.
    const std::optional<host::Error>& refusal() const { return refusal_; }

    // Tells the user which field took no value and that nothing was saved.
    static void tell(const host::Error& refusal);

private:
    host::ErrorHandler previous_;
    std::optional<host::Error> refusal_;
};
