#include "platform/db/db_error.h"

#include <functional>
#include <mutex>
#include <utility>
#include <vector>

namespace host {

namespace {

// Never destroyed: tables closed at exit may still report through it.
ErrorHandler& handlerSlot() {
    static ErrorHandler* handler = new ErrorHandler;
    return *handler;
}

NoticeHandler& noticeSlot() {
    static NoticeHandler* handler = new NoticeHandler;
    return *handler;
}

// Notices kept until the outermost engine call of their thread ends. The engine runs in the GUI
// thread; a thread of the program that calls it under the host lock keeps its own depth.
std::mutex noticesGuard;
std::vector<Error>& pendingNotices() {
    static std::vector<Error>* notices = new std::vector<Error>;
    return *notices;
}
// What runs once the notices kept with it were handed to the handler (afterNotices).
std::vector<std::function<void()>>& pendingAfterwards() {
    static std::vector<std::function<void()>>* steps = new std::vector<std::function<void()>>;
    return *steps;
}

}  // namespace

ErrorHandler errorHandler() {
    return handlerSlot();
}

ErrorHandler setErrorHandler(ErrorHandler handler) {
    return std::exchange(handlerSlot(), std::move(handler));
}

NoticeHandler setNoticeHandler(NoticeHandler handler) {
    return std::exchange(noticeSlot(), std::move(handler));
}

namespace db {

void fail(std::string description, std::string fileName, int genCode, int osCode) {
    Error error(std::move(description), std::move(fileName), genCode, osCode);
    error.canRetry = genCode == gen::kSharing;
    throw error;
}

namespace detail {
constinit thread_local int engineCallDepth = 0;
// Set under noticesGuard with the notice it announces; read without it by every call's end.
std::atomic<bool> noticesKept{false};

void tellNotices() {
    std::vector<Error> told;
    std::vector<std::function<void()>> afterwards;
    {
        std::lock_guard lock(noticesGuard);
        told.swap(pendingNotices());
        afterwards.swap(pendingAfterwards());
        noticesKept.store(false, std::memory_order_release);
    }
    // Copied: the handler may replace itself while it runs.
    NoticeHandler handler = noticeSlot();
    if (handler)
        for (const Error& notice : told)
            handler(notice);
    for (const std::function<void()>& step : afterwards)
        step();
}
}  // namespace detail

void notify(Error notice) {
    std::lock_guard lock(noticesGuard);
    pendingNotices().push_back(std::move(notice));
    detail::noticesKept.store(true, std::memory_order_release);
}

void afterNotices(std::function<void()> step) {
    std::lock_guard lock(noticesGuard);
    pendingAfterwards().push_back(std::move(step));
    detail::noticesKept.store(true, std::memory_order_release);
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
