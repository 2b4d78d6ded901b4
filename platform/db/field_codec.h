#pragma once
// A DBF field and the conversion between its bytes in a record and the runtime's values.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/value.h"
#include "platform/db/code_page.h"

namespace host::db {

struct Field {
    std::string name;  // upper case, at most 10 characters
    char type = 'C';   // 'C', 'N', 'D', 'L' or 'M'
    uint32_t width = 0;
    uint32_t decimals = 0;
    uint32_t offset = 0;  // of the field's first byte within the record (the deletion flag is byte 0)
    // The table's code page, for a character field of a table not in code page 850; null in one.
    const CodePage* codePage = nullptr;
    // A binary field of a later version of the format (a memo's block number in four bytes), whose
    // empty value is zeros, not blanks.
    bool binary = false;
};

// The value the bytes stand for: 'C' the text at full width, 'N' the number with the field's
// decimals (0 for blanks or a number the field could not hold), 'D' the date (empty for blanks or
// no valid date), 'L' true for T/t/Y/y, 'M' the empty text (memo files are not served).
Value decodeField(const Field& field, std::string_view bytes);

// The value of a number field's bytes as the runtime's VAL reads them (0 for blanks or asterisks).
double decodeNumber(std::string_view text);
// The date of a date field's bytes, as dateFromDtos reads them: eight digits of a valid date, else
// the empty date.
Date decodeDate(std::string_view bytes);

// The bytes of the empty value: blanks, as dBASE writes a blank record ('L' reads as false); zeros
// for a binary field.
std::string emptyField(const Field& field);

// The field's bytes for a value; throws host::Error (generic code 33) for a value of another type
// and (34) for a number that does not fit the width with the field's decimals. A longer text is
// cut at the width, as every dBASE engine does; a shorter one is padded with blanks.
std::string encodeField(const Field& field, const Value& value);
// The same bytes written over out (field.width bytes, a record's field in place), checked first:
// when it throws, nothing was written. Answers whether any byte changed.
bool encodeFieldInto(const Field& field, const Value& value, char* out);

// The position of the first character of the text (code page 850) that the field cannot store
// because its table's code page lacks it, where a write of the text is refused; npos when there is
// none, and always for a field that converts no text (not a character field, or one of a table in
// code page 850).
size_t firstUnheld(const Field& field, std::string_view text);

// The type code of field information: 4 numeric, 8 logical, 16 date, 1 character (and memo).
int fieldTypeCode(char type);

}  // namespace host::db
