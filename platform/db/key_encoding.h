#pragma once
// Index keys as the bytes an NTX file holds: text blank-padded or cut to the key length, a date as
// its DTOS text, a number as STR(value, length, decimals) with zeros for the leading blanks and,
// for a negative number, "-" in front and every character c then replaced by 92 - c, so that
// byte order gives numeric order ("-3.25" in 7: "-003.25" → "/,,'.*'", before "0000.00").

#include <string>

#include "platform/core/value.h"

namespace host::db {

// Key types an index can have: 'C' text, 'N' number, 'D' date.
// The key of a value of the key's type; a value of another type is encoded as that type's empty
// value ("", 0, the empty date). Always exactly length bytes.
std::string encodeKey(const Value& value, char type, int length, int decimals);

// The key bytes to seek with: text as given (no padding, so that a shorter text matches every key
// that begins with it; a longer one cut to length); a number or a date as encodeKey does.
// Written into key, whose memory a work area keeps from one seek to the next; false, key
// unchanged, when the value's type does not fit the key type: such a seek finds nothing.
bool encodeSeekKey(const Value& value, char type, int length, int decimals, std::string& key);

// Applies the 92 - c rule (as encodeKey does to the text of a negative number).
std::string negateNumericKey(std::string text);

}  // namespace host::db
