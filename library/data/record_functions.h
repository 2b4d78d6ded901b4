#pragma once
// The record functions: lock, append, delete and write records of the selected work area, with the
// retries, questions and error boxes the record windows rely on. They keep no state; each works on
// the selected work area and leaves it selected. Arguments of another type than the one named take
// the default. Failures are answered false after the user has been told; errors of the engine
// itself (a value that does not fit its field) go to the error handler.
//
// Every function that moves, locks, appends, deletes or writes keeps the work area's notifications
// suspended while it does (NotificationBracket). Lock retries pause one second in the calling
// thread (the GUI thread): no events are processed meanwhile.

#include <functional>

#include "platform/core/value.h"

// Locks record nRecno (default: the current one). Answers true at once when this work area holds
// it already. Otherwise tries, and after each failed attempt pauses one second:
//   nWait > 0  at most nWait + 2 attempts;  nWait < 0  one attempt;
//   nWait 0    attempts until the lock succeeds, silently for the first 11 attempts and then with
//              the lock question after each further failed attempt, so that the user can give up;
//   lAsk true  the lock question after every failed attempt; No gives up.
// A lock that does not succeed shows the failure box once and answers false. A position that holds
// no record (the new-record position, a number beyond the table) is refused after its one attempt.
bool DBRECLOCK(const host::Value& nRecno = {}, const host::Value& nWait = {}, const host::Value& lAsk = {});

// True when record nRecno (default: the current one) is in the work area's lock list.
bool ISRECLOCKED(const host::Value& nRecno = {});

// Appends a blank record (after the append question when lAsk is true), which becomes current and
// stays locked. lRelease is handed to the engine's append as it is (omitted: the engine's default).
// Nothing is committed. False after No or when the append failed (after the failure box).
bool DBRECAPPEND(const host::Value& lAsk = {}, const host::Value& lRelease = {});

// Takes the selected work area's file lock for the append of a new record, so that the append, the
// writes of its fields and the commit become one unit of the engine, written whole at the commit:
// a station killed in between leaves no blank record. Another station's record or file lock is
// waited for in short pauses up to the engine's lock wait limit, then the failure box is shown and
// false answered.
// The caller releases the lock (unlockAll) right after the commit.
bool lockFileForAppend();

// Deletes (marks) the current record after the delete question when lAsk is true. Locks it unless
// this area holds its lock, with nWait + 1 attempts (one-second pauses, never a question); deletes
// nothing and answers false where the DeleteCheck in scope refuses the record then; after the
// delete evaluates bAfterDelete when it is a callable; then releases the record's lock, also one held
// before the call. Nothing is committed.
bool DBRECDELETE(const host::Value& lAsk = {}, const host::Value& nWait = {},
                 const host::Value& bAfterDelete = {});

// What a record window knows and the record functions do not: whether the record at the area's
// number is still the one the window showed. The delete question waits for the user, and another
// program may move the table's records meanwhile (a pack): a delete asks the innermost check in
// scope once it holds the record's lock, after the question, and deletes nothing where it answers
// false (the check has told the user why). GUI thread only.
class DeleteCheck {
public:
    explicit DeleteCheck(std::function<bool()> check);
    ~DeleteCheck();
    DeleteCheck(const DeleteCheck&) = delete;
    DeleteCheck& operator=(const DeleteCheck&) = delete;

    // The innermost check's answer; true where none is in scope.
    static bool passes();

private:
    std::function<bool()> check_;
    DeleteCheck* outer_;
};

// DBRECDELETE with the neighbour to move to afterwards: nNeighbour becomes the record after the
// current one in the active order, or the one before it at the end, or 0 when there is none. It is
// set before the question is asked. The pointer stays on the deleted record. A move to the neighbour
// that fails (an error the handler was offered) deletes nothing and answers false.
bool DBRECDELETEEX(host::Value& nNeighbour, const host::Value& lAsk = {}, const host::Value& nWait = {});

// Writes and commits values: one field (name or position) with one value, or an array of fields with
// an array of at least as many values. At the end of file a new record is appended for them. A
// record this area has not locked is locked first (wait count 10) and released after the commit; a
// lock held before the call stays. Field names in a field array are replaced by their positions in
// the caller's array. False, with nothing written or appended, for values that do not match the
// fields or a field the table does not have; false when the lock or the append fails. A record
// appended for values a field then refuses is marked deleted and committed, and the pointer goes back
// to the end position.
bool DBRECWRITEDATA(const host::Value& xField, const host::Value& xValue);

// DBRECAPPEND, then DBRECWRITEDATA on the new record, which stays locked for the caller. False when
// no record was appended; fields and values that DBRECWRITEDATA would refuse append nothing, and a
// record appended for values a field then refuses is taken back as there.
bool DBRECAPPENDDATA(const host::Value& xField, const host::Value& xValue, const host::Value& lAsk = {},
                     const host::Value& lRelease = {});

// Answers the active index order; sets it to xOrder when one is given (any value but nothing).
int DBSET2ORDER(const host::Value& xOrder = {});
