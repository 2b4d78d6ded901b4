#pragma once
// Conversions of any value to text, logical, number or display length, and the test whether a
// value is an object that can be used. None raises an error: a type a function does not handle
// gets a fixed fallback result.
//
// Numbers are written by the runtime's default conversion (platform/core/numbers.h): width 10
// plus decimals, rounded half away from zero; a number too wide gives "*" over the width.

#include <string>

#include "platform/core/value.h"

// The number in the default conversion with its own decimals, or with nDecimals when that is a
// number; leading blanks removed. A value that is not a number gives "".
std::string NTRIM(const host::Value& nNumber, const host::Value& nDecimals = {});

// True for an object that has no Status (host::HasStatus) or whose Status is 1.
bool ISOBJECTEX(const host::Value& xValue);

// Text of any value: a number with nDecimals decimals (0 when that is not a number) and no leading
// blanks; ".T."/".F."; a date in the current date format; a text unchanged; anything else "".
std::string ASSTRING(const host::Value& xValue, const host::Value& nDecimals = {});

// NTRIM(nNumber) filled on the left with the first character of cFill (blank when cFill is no
// text or empty) up to nLength. A longer number text comes back whole, never cut; a value that is
// not a number gives "".
std::string STRINGNUMBER(const host::Value& nNumber, const host::Value& nLength,
                         const host::Value& cFill = {});

// A number is true when it equals 1; a logical is itself; a text is true when in capitals it is
// exactly "T" or ".T."; everything else is false.
bool CASTL(const host::Value& xValue);

// A number itself; a logical 1 or 0; a text by the runtime's text-to-number conversion;
// everything else 0.
host::Number CASTN(const host::Value& xValue);

// The display length: a number's default text (leading blanks included), 8 for a date whatever
// the format, 1 for a logical, a text's length, an array's element count, 0 for anything else.
int XLEN(const host::Value& xValue);
