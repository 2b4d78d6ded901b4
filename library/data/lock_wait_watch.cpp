/*
 * Installs, for its lifetime, an error handler that turns a sharing error into a set flag and the
 * answer false, and passes other codes to the handler it displaced.
 */
#include "library/data/lock_wait_watch.h"

#include <string>

#include "library/base/messages.h"
#include "library/data/data_messages.h"

LockWaitWatch::LockWaitWatch()
    : previous_(host::setErrorHandler([this](const host::Error& error) {
          if (error.genCode != host::gen::kSharing) {
              if (!previous_)
                  throw error;
              return previous_(error);
          }
          // Stays set until the watch ends, even if a later wait succeeds.
          ranOut_ = true;
          return false;
      })) {}

LockWaitWatch::~LockWaitWatch() {
    host::setErrorHandler(std::move(previous_));
}

void LockWaitWatch::tell() {
    DataErrorBox(GETRESMSG(7).text() +
                     ";Eine andere Station arbeitet gerade mit der Datei. Es wurde nichts gespeichert; "
                     "bitte versuchen Sie es gleich noch einmal.",
                 GETRESMSG(8).text());
}
