#pragma once
// Selects the bound work area for the time of a record operation and the caller's one again on
// every way out, an engine error thrown through the operation included. Unbound, the selection is
// not touched.

#include "platform/db/database.h"

class AreaBracket {
public:
    // `bound` is the work area's number; 0 or less for none.
    explicit AreaBracket(int bound) : before_(host::db::selected()), bound_(bound > 0) {
        if (bound_)
            host::db::select(bound);
    }
    ~AreaBracket() { restore(); }
    AreaBracket(const AreaBracket&) = delete;
    AreaBracket& operator=(const AreaBracket&) = delete;

    // Selects the caller's area again early; once only.
    void restore() {
        if (bound_)
            host::db::select(before_);
        bound_ = false;
    }

private:
    int before_;
    bool bound_;
};
