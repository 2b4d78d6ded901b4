#pragma once
// The runtime settings: process-wide switches that conversions, the database engine and the edit
// engine read. Each setter answers the value held before the call, as the runtime's Set() does.
//
// Every function here is safe to call from any thread (one mutex guards the whole set); a setting
// read by one thread while another changes it answers either the old or the new value.
//
// Defaults at start-up (the program sets most of them again in its start-up hooks):
//   date format "mm/dd/yy", century off, epoch 1900, decimals 2, exact comparison off,
//   deleted filter off, default path "" (the current directory), insert mode off,
//   collation German, number notation German, cancel key on.

#include <optional>
#include <string>

#include "platform/core/value.h"

namespace host {

// Order of character index keys and of comparisons that sort.
// German: the national order of code page 850 (ASCII in its order, each umlaut right after its
// base letter, ß right after s, other bytes after ASCII in byte order). Bytes: plain byte order.
enum class Collation { German, Bytes };

// German: "." groups thousands and "," stands before the decimals; English: "," and ".".
enum class Notation { German, English };

namespace settings {

// Numbers of the runtime's Set() for the settings the system reaches by number.
inline constexpr int kExact = 1;
inline constexpr int kDecimals = 3;
inline constexpr int kDateFormat = 4;
inline constexpr int kEpoch = 5;
inline constexpr int kDefaultPath = 7;
inline constexpr int kDeleted = 11;
inline constexpr int kCancel = 12;
inline constexpr int kInsert = 29;
inline constexpr int kCentury = 40;

// Date format: a pattern of "dd", "mm", "yy" or "yyyy" and separators ("dd.mm.yyyy").
// The pattern alone decides how dates are written and read; the century switch is only a stored
// flag that callers read to choose between the two-digit and the four-digit pattern.
std::string dateFormat();
std::string setDateFormat(std::string format);

bool century();
bool setCentury(bool on);

// Two-digit years yy are read as the year in [epoch, epoch + 99] that ends in yy.
int epoch();
int setEpoch(int year);

// Decimals of the result of a division.
int decimals();
int setDecimals(int count);

// On: texts compare with exact == where the runtime would use non-exact =.
bool exact();
bool setExact(bool on);

// On: deleted records are skipped by the database engine's moves.
bool deleted();
bool setDeleted(bool on);

// Directory prepended to table and index names without a directory; "" is the current directory.
std::string defaultPath();
std::string setDefaultPath(std::string path);

bool insertMode();
bool setInsertMode(bool on);

Collation collation();
Collation setCollation(Collation collation);

Notation notation();
Notation setNotation(Notation notation);

// Stored only: nothing on Linux cancels the program by a key.
bool cancelKey();
bool setCancelKey(bool on);

// The runtime's Set(number [, value]): answers the value held before the call and stores the new
// one when given. Switches answer logicals and take a logical or the texts "ON"/"OFF" (any case);
// the date format and the default path take texts, epoch and decimals numbers. A value of the
// wrong type leaves the setting unchanged. Numbers without a meaning here (41, 43, ...) store
// any value and answer it back, with no effect.
Value set(int number, std::optional<Value> value = {});

// Back to the start-up defaults above; for tests.
void reset();

}  // namespace settings
}  // namespace host
