#pragma once
// Keeps the engine's notifications away from a work area's clients for the time of a record
// operation: the record dialogs registered on the area must not re-read their controls while the
// operation moves, locks and writes. The engine counts suspensions, so brackets nest.

#include <cstdint>

#include "platform/db/database.h"

class NotificationBracket {
public:
    // Suspends the notifications of the selected work area (or of area `number`).
    explicit NotificationBracket(int number = 0) : area_(&host::db::area(number)) {
        area_->suspendNotifications();
    }
    // Resumes them on every way out, an engine error thrown through the operation included.
    ~NotificationBracket() { resume(); }
    NotificationBracket(const NotificationBracket&) = delete;
    NotificationBracket& operator=(const NotificationBracket&) = delete;

    // Resumes early (an operation whose last step must follow the resumption); once only.
    void resume() {
        if (area_ != nullptr)
            area_->resumeNotifications();
        area_ = nullptr;
    }

private:
    host::db::WorkArea* area_;
};

// Where the selected work area's pointer stands: the record's number, 0 for the end position.
inline uint32_t pointerPlace() {
    host::db::WorkArea& work = host::db::area();
    return work.eof() ? 0 : work.recno();
}

// Puts the selected work area's pointer on record `recno` (0 the end position), unseen by the forms
// registered on the area, unless it stands there already: a move of an operation's own, which no
// form is to read through.
inline void moveUnseen(uint32_t recno) {
    if (pointerPlace() == recno)
        return;
    NotificationBracket quiet;
    host::db::area().goTo(recno);
}
