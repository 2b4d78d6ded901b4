#pragma once
// Keeps the engine's notifications away from a work area's clients for the time of a record
// operation: the record dialogs registered on the area must not re-read their controls while the
// operation moves, locks and writes. The engine counts suspensions, so brackets nest.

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
