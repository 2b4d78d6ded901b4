/*
 * Keeps the runtime's settings in one process-wide State guarded by a single mutex. The typed
 * getters and setters go through readLocked and exchangeLocked, which pick the field by a pointer
 * to member. set() reaches the same fields by number: setSwitch, setText or setNumber checks the
 * type of the value first, and a number without a field goes to a map. The mutex is not recursive,
 * so nothing that locks it may be called while it is held.
 */
#include "platform/core/settings.h"

#include <map>
#include <mutex>

#include "platform/core/cp850.h"
#include "platform/core/numbers.h"
#include "platform/core/swap_setting.h"

namespace host::settings {

namespace {

// The member initialisers are the start-up defaults, and reset() relies on them as well, so a new
// setting needs its default here.
struct State {
    std::string dateFormat = "mm/dd/yy";
    bool century = false;
    int epoch = 1900;
    int decimals = 2;
    bool exact = false;
    bool deleted = false;
    std::string defaultPath;
    bool insertMode = false;
    Collation collation = Collation::German;
    Notation notation = Notation::German;
    bool cancelKey = true;
    // Values under numbers that set() maps to no field; even a plain read of such a number creates
    // its entry.
    std::map<int, Value> others;
};

std::mutex gMutex;
State gState;

// Reads and replaces under one lock, so that when two threads set the same field, each gets
// exactly the value it replaced.
template <class T>
T exchangeLocked(T State::*member, T value) {
    std::lock_guard lock(gMutex);
    T old = std::move(gState.*member);
    gState.*member = std::move(value);
    return old;
}

// The returned copy is made before the lock is released; a reference would let the caller read a
// string while another thread replaces it.
template <class T>
T readLocked(T State::*member) {
    std::lock_guard lock(gMutex);
    return gState.*member;
}

// A switch given as a logical or as "ON"/"OFF"; anything else is no switch.
std::optional<bool> asSwitch(const Value& v) {
    if (v.isLogical())
        return v.logical();
    if (v.isText()) {
        std::string t = cp850::upper(v.text());
        if (t == "ON")
            return true;
        if (t == "OFF")
            return false;
    }
    return std::nullopt;
}

// A missing value and one that is no switch both end in the plain read: "on" stores true, while
// "maybe" or the number 1 only answers the current flag.
Value setSwitch(bool State::*member, const std::optional<Value>& value) {
    if (value)
        if (auto on = asSwitch(*value))
            return exchangeLocked(member, *on);
    return readLocked(member);
}

Value setText(std::string State::*member, const std::optional<Value>& value) {
    if (value && value->isText())
        return exchangeLocked(member, value->text());
    return readLocked(member);
}

// The field is an int, so the number passes through truncToInt first; the text "4" is not a number
// and changes nothing.
Value setNumber(int State::*member, const std::optional<Value>& value) {
    if (value && value->isNumber())
        return exchangeLocked(member, truncToInt(value->number()));
    return readLocked(member);
}

}  // namespace

std::string dateFormat() {
    return readLocked(&State::dateFormat);
}
std::string setDateFormat(std::string format) {
    return exchangeLocked(&State::dateFormat, std::move(format));
}

bool century() {
    return readLocked(&State::century);
}
bool setCentury(bool on) {
    return exchangeLocked(&State::century, on);
}

int epoch() {
    return readLocked(&State::epoch);
}
int setEpoch(int year) {
    return exchangeLocked(&State::epoch, year);
}

int decimals() {
    return readLocked(&State::decimals);
}
int setDecimals(int count) {
    return exchangeLocked(&State::decimals, count);
}

bool exact() {
    return readLocked(&State::exact);
}
bool setExact(bool on) {
    return exchangeLocked(&State::exact, on);
}

bool deleted() {
    return readLocked(&State::deleted);
}
bool setDeleted(bool on) {
    return exchangeLocked(&State::deleted, on);
}

std::string defaultPath() {
    return readLocked(&State::defaultPath);
}
std::string setDefaultPath(std::string path) {
    return exchangeLocked(&State::defaultPath, std::move(path));
}

bool insertMode() {
    return readLocked(&State::insertMode);
}
bool setInsertMode(bool on) {
    return exchangeLocked(&State::insertMode, on);
}

Collation collation() {
    return readLocked(&State::collation);
}
Collation setCollation(Collation collation) {
    return exchangeLocked(&State::collation, collation);
}

Notation notation() {
    return readLocked(&State::notation);
}
Notation setNotation(Notation notation) {
    return exchangeLocked(&State::notation, notation);
}

bool cancelKey() {
    return readLocked(&State::cancelKey);
}
bool setCancelKey(bool on) {
    return exchangeLocked(&State::cancelKey, on);
}

Value set(int number, std::optional<Value> value) {
    switch (number) {
        case kExact:
            return setSwitch(&State::exact, value);
        case kDecimals:
            return setNumber(&State::decimals, value);
        case kDateFormat:
            return setText(&State::dateFormat, value);
        case kEpoch:
            return setNumber(&State::epoch, value);
        case kDefaultPath:
            return setText(&State::defaultPath, value);
        case kDeleted:
            return setSwitch(&State::deleted, value);
        case kCancel:
            return setSwitch(&State::cancelKey, value);
        case kInsert:
            return setSwitch(&State::insertMode, value);
        case kCentury:
            return setSwitch(&State::century, value);
        default:
            break;
    }
    // The lock has to cover the lookup too, because operator[] may insert into the map.
    std::lock_guard lock(gMutex);
    // An unseen number starts as nil: the first set(41, 5) answers nothing, and a following
    // set(41) answers 5.
    Value& slot = gState.others[number];
    return swapSetting(slot, value);
}

void reset() {
    std::lock_guard lock(gMutex);
    // Assigning a fresh State also drops whatever was stored in others.
    gState = State{};
}

}  // namespace host::settings
