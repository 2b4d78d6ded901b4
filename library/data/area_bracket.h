#pragma once
// The selection around a record operation. AreaBracket selects the bound work area for the time of
// the operation and the caller's one again on every way out, an engine error thrown through the
// operation included; unbound, the selection is not touched. SelectionKeeper only gives the
// caller's selection back.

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

// Selects again, on every way out, the work area selected when it was made: for an operation that
// selects the areas of several forms in turn.
class SelectionKeeper {
public:
    SelectionKeeper() : before_(host::db::selected()) {}
    ~SelectionKeeper() { host::db::select(before_); }
    SelectionKeeper(const SelectionKeeper&) = delete;
    SelectionKeeper& operator=(const SelectionKeeper&) = delete;

private:
    int before_;
};
