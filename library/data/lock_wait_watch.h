#pragma once
// The lock waits of a record operation, watched: a wait for another station's lock that runs out
// (the engine's retryable sharing error, a busy moment of another station or of the machine) fails
// the step it stopped, and the operation tells the user that another station is busy, instead of
// the error reaching the program's handler, which may end the program and every unsaved edit with
// it. The engine has written nothing of the step (docs/database-files.md). Every other error goes
// to the handler installed before, as without the watch.
//
// GUI thread only; the watch is a scope and puts the previous handler back when it ends.

#include "platform/db/db_error.h"

class LockWaitWatch {
public:
    LockWaitWatch();
    ~LockWaitWatch();
    LockWaitWatch(const LockWaitWatch&) = delete;
    LockWaitWatch& operator=(const LockWaitWatch&) = delete;

    // Whether a wait ran out since the watch began.
    bool ranOut() const { return ranOut_; }

    // Tells the user, as a lock that could not be had, that another station is busy and to try
    // again.
    static void tell();

private:
    host::ErrorHandler previous_;
    bool ranOut_ = false;
};
