#include "platform/db/db_error.h"

#include <utility>

namespace host {

namespace {

// Never destroyed: tables closed at exit may still report through it.
ErrorHandler& handlerSlot() {
    static ErrorHandler* handler = new ErrorHandler;
    return *handler;
}

}  // namespace

ErrorHandler errorHandler() {
    return handlerSlot();
}

ErrorHandler setErrorHandler(ErrorHandler handler) {
    return std::exchange(handlerSlot(), std::move(handler));
}

namespace db {

void fail(std::string description, std::string fileName, int genCode, int osCode) {
    Error error(std::move(description), std::move(fileName), genCode, osCode);
    error.canRetry = genCode == gen::kSharing;
    throw error;
}

bool retryWanted(const Error& error) {
    // Copy the handler: it may replace itself while it runs.
    ErrorHandler handler = handlerSlot();
    if (!handler)
        throw;
    return handler(error);
}

}  // namespace db
}  // namespace host
