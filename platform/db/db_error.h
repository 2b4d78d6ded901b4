#pragma once
// Errors of the database engine and the runtime's one replaceable error handler.
//
// Every failing engine call builds a host::Error (description in code page 850, file name, generic
// code, OS code) and offers it to the error handler. The handler may
//   - answer true: the engine tries the same operation again;
//   - answer false: the engine's default handling applies, which is the failure answer of the call
//     (a failed open leaves no table open, a failed index add leaves the table open without it, a
//     failed field write writes nothing);
//   - throw (a host::Break to a recovery point, say): the exception leaves the engine call, which
//     has left its work area consistent.
// With no handler installed the host::Error itself is thrown to the caller.

#include <atomic>
#include <functional>
#include <string>

#include "platform/core/error.h"

namespace host {

// Generic codes of the runtime that the engine gives its errors: one code for each condition, and
// this is the only place their numbers appear (docs/database-files.md lists them).
namespace gen {
inline constexpr int kArgument = 1;
inline constexpr int kNoAlias = 15;
inline constexpr int kCreate = 20;
inline constexpr int kOpen = 21;
inline constexpr int kClose = 22;
inline constexpr int kRead = 23;
inline constexpr int kWrite = 24;
inline constexpr int kUnsupported = 30;
inline constexpr int kCorruption = 32;  // a damaged or foreign table or index, never an I/O failure
inline constexpr int kDataType = 33;
inline constexpr int kDataWidth = 34;
inline constexpr int kNoTable = 35;
inline constexpr int kUnlocked = 38;
inline constexpr int kReadOnly = 39;
inline constexpr int kAppendLock = 40;
// A table another program wrote after changes its log holds, which it lacks in part: the open is
// refused and nothing written; Error::count is the number of changes the log holds. Two ways on:
// remove the log and lose what the table lacks of them, or put back the table as it was before that
// program wrote it, which the log then completes.
inline constexpr int kWrittenAfterLog = 41;
// A notice, never a failure: changes the log held as told were written again, after a station died
// or the machine crashed, over records another program changed since (Error::count of them).
inline constexpr int kForeignChangeReplaced = 42;
// Records another program moved (a pack) or wrote without the table's indexes, met by a station at
// work where it was to write one: nothing written, and the indexes that no longer file the record at
// its number refused and noted to be built again (Error::count of them). The error names the table.
inline constexpr int kMovedUnderIndexes = 43;
inline constexpr int kSharing = Error::kSharingViolation;  // 71: retryable sharing and lock conditions
inline constexpr int kExpression = 1022;  // an index key expression the engine cannot evaluate
inline constexpr int kFull = 1023;        // a file reached the largest size its format allows
}  // namespace gen

using ErrorHandler = std::function<bool(const Error&)>;

// The process's error handler (empty: none). Set and read from the GUI thread.
ErrorHandler errorHandler();
// Installs a handler (empty removes it); answers the one it replaces, so a caller can put it back.
ErrorHandler setErrorHandler(ErrorHandler handler);

// What the engine tells that failed nothing (gen::kForeignChangeReplaced): heard by the notice
// handler once the engine call that met it has ended, so that whatever the handler shows, no lock of
// the call is held meanwhile. The error handler and the scopes that replace it never see a notice:
// the call succeeded. With no notice handler installed a notice is dropped.
using NoticeHandler = std::function<void(const Error&)>;
// Installs a notice handler (empty removes it); answers the one it replaces.
NoticeHandler setNoticeHandler(NoticeHandler handler);

namespace db {

[[noreturn]] void fail(std::string description, std::string fileName, int genCode, int osCode = 0);

// Inside a catch block of a host::Error: offers the error to the handler as described above.
// Answers true when the handler asks for the operation again, false for the default handling;
// rethrows the error when no handler is installed.
bool retryWanted(const Error& error);

// Keeps a notice until the outermost engine call (handled) of its thread ends; then the notice
// handler hears it.
void notify(Error notice);
// Runs step once the notices kept until then have been handed to the notice handler, at the end of
// the same outermost engine call (also where no handler is installed): what the engine keeps on disk
// until a notice was heard is let go there.
void afterNotices(std::function<void()> step);

namespace detail {
// How deep this thread is in engine calls, and whether a notice was kept since the last were told.
extern constinit thread_local int engineCallDepth;
extern std::atomic<bool> noticesKept;
// Hands the notices kept to the notice handler.
void tellNotices();
}  // namespace detail

// One engine call of this thread while it lives: calls nest (an engine call made by a notification
// client, or by the error handler), and end() of the outermost tells the notices kept meanwhile.
// Every engine call, a step of a walk included, makes one: nearly all keep no notice, and for them
// the whole cost is a counter and one load.
class EngineCall {
public:
    EngineCall() { ++detail::engineCallDepth; }
    ~EngineCall() { --detail::engineCallDepth; }
    EngineCall(const EngineCall&) = delete;
    EngineCall& operator=(const EngineCall&) = delete;
    // The call ended, done or failed, and the engine holds nothing of it any more.
    void end() {
        if (detail::engineCallDepth == 1 && detail::noticesKept.load(std::memory_order_acquire))
            detail::tellNotices();
    }
};

// Runs op; when it throws a host::Error, offers the error to the handler as described above.
// Answers true when op completed, false when the handler chose the default handling. A template:
// an engine call wrapped so on every record write must not allocate for its closure.
template <class Op>
bool handled(Op&& op) {
    EngineCall call;
    for (;;) {
        try {
            op();
            call.end();
            return true;
        } catch (const Error& error) {
            if (!retryWanted(error)) {
                call.end();
                return false;
            }
        }
    }
}

}  // namespace db
}  // namespace host
