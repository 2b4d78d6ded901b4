#pragma once
// Notes, while it lives, whether an engine error reached the handler installed before and was not to
// be tried again; that handler answers (and shows) it as before. For a step that must not go on, or
// tell a failure of its own, after an error the handler has told.
//
// GUI thread only; a scope that puts the previous handler back when it ends.

#include <utility>

#include "platform/db/db_error.h"

class ErrorsNoted {
public:
    ErrorsNoted() : outer_(host::errorHandler()) {
        host::setErrorHandler([this](const host::Error& e) {
            if (!outer_)
                throw e;
            bool again = outer_(e);
            failed_ = failed_ || !again;
            return again;
        });
    }
    ~ErrorsNoted() { host::setErrorHandler(std::move(outer_)); }
    ErrorsNoted(const ErrorsNoted&) = delete;
    ErrorsNoted& operator=(const ErrorsNoted&) = delete;

    bool failed() const { return failed_; }

private:
    host::ErrorHandler outer_;
    bool failed_ = false;
};
