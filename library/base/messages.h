#pragma once
// The library's numbered message table: texts and button-caption lists in seven languages
// (4 German, the others English), and the process-wide language that also chooses the date
// format.
//
// The table is built on the first call of any of these functions and lives until the process
// ends. All functions are safe to call from any thread (one lock guards the table and the
// language).

#include "platform/core/value.h"

// The value of message nId (1-100) in a language (1-7): a text, or for ids 23-35 an array of
// captions. A language that is not a number (also none) means the current language.
// Ids 36-100 hold "" until SETSYSMSG fills them; an id outside 1-100 or a language outside 1-7
// gives "". A caption array is a fresh copy on every call: changing it does not change the table.
host::Value GETRESMSG(const host::Value& nId, const host::Value& nLanguage = {});

// The same as GETRESMSG.
host::Value GETSYSMSG(const host::Value& nId, const host::Value& nLanguage = {});

// Replaces message nId in one language (the current one when nLanguage is not a number) with a
// copy of xValue, whatever its type, and answers the value held before. An id outside 1-100 or a
// language outside 1-7 changes nothing and answers "".
host::Value SETSYSMSG(const host::Value& nId, const host::Value& xValue, const host::Value& nLanguage = {});

// Makes nLanguage (1-7; any other value, fractions and non-numbers included, gives 1) the current
// language and sets the runtime's date format to that language's pattern: four-digit years when
// the century setting is on at this moment, two-digit years otherwise.
void SETLANGUAGE(const host::Value& nLanguage);

// Whether the current language is German (4), for texts the table does not hold.
bool isGermanLanguage();
