#include "library/data/record_functions.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <vector>

#include "library/base/messages.h"
#include "library/data/data_messages.h"
#include "library/data/errors_noted.h"
#include "library/data/lock_wait_watch.h"
#include "library/data/notification_bracket.h"
#include "platform/db/database.h"
#include "platform/db/db_file.h"
#include "platform/threads/sleep.h"

namespace {

constexpr double kLockPause = 100;  // hundredths of a second between lock attempts
// Without a wait count a lock is retried until it succeeds; after as many silent attempts as the
// wait count 10 allows, the user is asked after each further attempt, so that a record held by a
// station that went away cannot freeze the application for good.
constexpr int kSilentAttempts = 12;

std::string message(int number) {
    return GETRESMSG(number).text();
}

bool ask(int text, int title) {
    return DataConfirmBox({}, message(text), message(title), data_box::kStyleYesNo,
                          data_box::kIconQuestion) != data_box::kNo;
}

void lockFailureBox() {
    DataErrorBox(message(7), message(8));
}

DeleteCheck* innermostDeleteCheck = nullptr;

uint32_t recordOf(const host::Value& nRecno) {
    return nRecno.isNumber() ? uint32_t(std::max(0.0, nRecno.number())) : host::db::area().recno();
}

bool inLockList(uint32_t recno) {
    std::vector<uint32_t> locks = host::db::area().lockedRecords();
    return std::find(locks.begin(), locks.end(), recno) != locks.end();
}

// A field given by name or position, as the position in the selected area's table; 0 when the table
// has no such field.
int positionOf(const host::Value& field) {
    host::db::WorkArea& area = host::db::area();
    int pos = 0;
    if (field.isNumber())
        pos = int(field.number());
    else if (field.isText())
        pos = area.fieldPos(field.text());
    return pos >= 1 && pos <= area.fieldCount() ? pos : 0;
}

// The fields and values of a write, resolved before anything changes.
struct FieldValues {
    std::vector<int> positions;
    std::vector<host::Value> values;
};

std::optional<FieldValues> resolve(const host::Value& xField, const host::Value& xValue) {
    FieldValues out;
    if (!xField.isArray()) {
        int pos = positionOf(xField);
        if (pos == 0)
            return std::nullopt;
        out.positions.push_back(pos);
        out.values.push_back(xValue);
        return out;
    }
    const host::Array& fields = *xField.array();
    if (!xValue.isArray() || xValue.array()->size() < fields.size())
        return std::nullopt;
    for (size_t i = 0; i < fields.size(); ++i) {
        int pos = positionOf(fields[i]);
        if (pos == 0)
            return std::nullopt;
        out.positions.push_back(pos);
        out.values.push_back((*xValue.array())[i]);
    }
    return out;
}

// Puts the values; when one is refused, puts back what was written before it so that the record
// keeps the values the file holds, and answers false.
bool putAll(const FieldValues& write) {
    host::db::WorkArea& area = host::db::area();
    std::vector<host::Value> before = area.values();
    for (size_t i = 0; i < write.positions.size(); ++i) {
        if (area.fieldPut(write.positions[i], write.values[i]))
            continue;
        for (size_t j = 0; j < i; ++j)
            area.fieldPut(write.positions[j], before[size_t(write.positions[j] - 1)]);
        return false;
    }
    return true;
}

// A record appended for values that were then not written (a field refused its value) is taken
// back: left blank, it would stand in the table as a record nobody entered. The engine's append has
// already put it into the file, so it is marked deleted and committed; the pointer goes to the end
// position, where the new record was asked for.
void takeBackAppended(uint32_t recno) {
    host::db::WorkArea& area = host::db::area();
    area.discardChanges();
    if (area.recno() == recno && area.deleteMark())
        area.commit();
    area.goTo(0);
}

}  // namespace

bool DBRECLOCK(const host::Value& nRecno, const host::Value& nWait, const host::Value& lAsk) {
    uint32_t recno = recordOf(nRecno);
    if (inLockList(recno))
        return true;
    double wait = nWait.isNumber() ? nWait.number() : 0;
    bool askAlways = lAsk.isLogical() && lAsk.logical();

    host::db::WorkArea& area = host::db::area();
    NotificationBracket bracket;
    int pauses = 0;
    int attempts = 0;
    bool locked = false;
    // A lock refused for an error of the file is refused again at every attempt, and its error is
    // told already: the failure box would blame another station's lock.
    ErrorsNoted errors;
    for (;;) {
        locked = area.lockRecord(recno);
        ++attempts;
        // A position that holds no record (the new-record position, a number beyond the table) is
        // locked by no waiting: the pauses and the question would blame another station.
        if (locked || errors.failed() || recno < 1 || recno > area.lastRec())
            break;
        bool unbounded = wait == 0 && !askAlways;
        if (!askAlways && !unbounded && pauses > wait)
            break;
        if ((askAlways || (unbounded && attempts >= kSilentAttempts)) && !ask(11, 8))
            break;
        host::Sleep(kLockPause);
        if (wait > 0)
            ++pauses;
    }
    if (!locked && !errors.failed())
        lockFailureBox();
    return locked;
}

bool ISRECLOCKED(const host::Value& nRecno) {
    return inLockList(recordOf(nRecno));
}

bool DBRECAPPEND(const host::Value& lAsk, const host::Value& lRelease) {
    if (lAsk.isLogical() && lAsk.logical() && !ask(5, 6))
        return false;
    host::db::WorkArea& area = host::db::area();
    NotificationBracket bracket;
    LockWaitWatch watch;
    // An append the engine refused for an error of its own was told by the error handler: a lock
    // failure box would blame another station.
    ErrorsNoted errors;
    bool appended = lRelease.isLogical() ? area.appendBlank(lRelease.logical()) : area.appendBlank();
    if (!appended || area.appendFailed()) {
        if (watch.ranOut())
            LockWaitWatch::tell();
        else if (!errors.failed())
            lockFailureBox();
        return false;
    }
    return true;
}

bool lockFileForAppend() {
    host::db::WorkArea& area = host::db::area();
    NotificationBracket bracket;
    // Another station's save holds its locks for milliseconds: short pauses, not the one-second
    // pauses of a record lock, so that two stations saving side by side do not slow each other down.
    constexpr double kPause = 1;
    auto limit = host::db::lockWaitLimit();
    // A lock refused for an error of the file is refused again at every attempt, and told already.
    ErrorsNoted errors;
    for (auto waited = std::chrono::milliseconds(0);; waited += std::chrono::milliseconds(10)) {
        if (area.lockFile())
            return true;
        if (errors.failed())
            return false;
        if (waited >= limit)
            break;
        host::Sleep(kPause);
    }
    lockFailureBox();
    return false;
}

DeleteCheck::DeleteCheck(std::function<bool()> check)
    : check_(std::move(check)), outer_(innermostDeleteCheck) {
    innermostDeleteCheck = this;
}

DeleteCheck::~DeleteCheck() {
    innermostDeleteCheck = outer_;
}

bool DeleteCheck::passes() {
    return !innermostDeleteCheck || !innermostDeleteCheck->check_ || innermostDeleteCheck->check_();
}

bool DBRECDELETE(const host::Value& lAsk, const host::Value& nWait, const host::Value& bAfterDelete) {
    host::db::WorkArea& area = host::db::area();
    uint32_t recno = area.recno();
    if (lAsk.isLogical() && lAsk.logical() && !ask(9, 10))
        return false;
    double wait = nWait.isNumber() ? nWait.number() : 0;

    NotificationBracket bracket;
    LockWaitWatch watch;
    // An error the engine met was told by the error handler: no lock failure box after it, and a
    // delete it refused is not answered as done (the record dialog would move on as if the record
    // were gone, and the after-delete callable would remove what belongs to a record that stands).
    ErrorsNoted errors;
    if (!inLockList(recno)) {
        bool locked = false;
        for (int attempt = 0;; ++attempt) {
            locked = area.lockRecord(recno);
            if (locked || errors.failed() || attempt >= wait || recno < 1 || recno > area.lastRec())
                break;
            host::Sleep(kLockPause);
        }
        if (!locked) {
            if (!errors.failed())
                lockFailureBox();
            return false;
        }
    }
    // The question waited for the user: the record at the number is looked at again, under its lock.
    const bool stillShown = DeleteCheck::passes();
    if (stillShown && area.deleteMark() && bAfterDelete.isBlock())
        bAfterDelete.block()();
    bracket.resume();
    area.unlockRecord(recno);
    // The release writes the mark: a wait there that ran out wrote nothing.
    if (watch.ranOut()) {
        LockWaitWatch::tell();
        return false;
    }
    return stillShown && !errors.failed();
}

bool DBRECDELETEEX(host::Value& nNeighbour, const host::Value& lAsk, const host::Value& nWait) {
    host::db::WorkArea& area = host::db::area();
    uint32_t recno = area.recno();
    nNeighbour = 0;
    NotificationBracket bracket;
    // A move that meets a damaged index stays where it was and would name the record itself as its
    // neighbour: nothing is deleted then (the error handler told the user).
    bool moved = area.skip(1);
    if (moved && area.eof())
        moved = area.skip(-2);
    if (moved && !area.eof() && !area.bof())
        nNeighbour = area.recno();
    area.goTo(recno);
    return moved && DBRECDELETE(lAsk, nWait);
}

bool DBRECWRITEDATA(const host::Value& xField, const host::Value& xValue) {
    // Checked before anything is appended or locked: bad arguments must leave no blank record behind.
    std::optional<FieldValues> write = resolve(xField, xValue);
    if (!write)
        return false;
    if (xField.isArray()) {
        host::Array& fields = *xField.array();
        for (size_t i = 0; i < write->positions.size(); ++i)
            fields[i] = write->positions[i];
    }

    host::db::WorkArea& area = host::db::area();
    NotificationBracket bracket;
    LockWaitWatch watch;
    std::optional<uint32_t> ownLock;
    bool appended = false;
    if (area.eof()) {
        if (!DBRECAPPEND())
            return false;
        ownLock = area.recno();
        appended = true;
    } else if (!inLockList(area.recno())) {
        if (!DBRECLOCK({}, 10))
            return false;
        ownLock = area.recno();
    }
    bool written = putAll(*write) && area.commit();
    if (!written && appended)
        takeBackAppended(*ownLock);
    bracket.resume();
    // After the commit: the record reaches the disk before another station can lock it.
    if (ownLock)
        area.unlockRecord(*ownLock);
    if (watch.ranOut())
        LockWaitWatch::tell();
    return written && !watch.ranOut();
}

bool DBRECAPPENDDATA(const host::Value& xField, const host::Value& xValue, const host::Value& lAsk,
                     const host::Value& lRelease) {
    // As in DBRECWRITEDATA: arguments that cannot be written must not leave a blank record behind.
    if (!resolve(xField, xValue))
        return false;
    NotificationBracket bracket;
    if (!DBRECAPPEND(lAsk, lRelease))
        return false;
    host::db::WorkArea& area = host::db::area();
    uint32_t recno = area.recno();
    if (DBRECWRITEDATA(xField, xValue))
        return true;
    takeBackAppended(recno);
    area.unlockRecord(recno);
    return false;
}

int DBSET2ORDER(const host::Value& xOrder) {
    host::db::WorkArea& area = host::db::area();
    int previous = area.order();
    if (!xOrder.isNil())
        area.setOrder(xOrder);
    return previous;
}
