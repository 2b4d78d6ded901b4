#pragma once
// The library's native text, colour and key-state functions. Positions count from 1; 0 means
// nothing found. Text arguments are code page 850 and are read up to their first zero byte,
// except where a function says it uses the full length.
//
// Arguments of the wrong type (a missing one counts as such):
//   - the counting and searching functions answer 0 when argument 1 or 2 is not a text, so their
//     result is always a number;
//   - the transforming functions answer "" when argument 1 is not a text and argument 1 unchanged
//     when a later text argument is not a text;
//   - a count, position or field number that is not a number is 0; other numbers are taken by
//     their whole part.

#include <string>

#include "platform/core/value.h"

// The 20 numbers of the text metrics of a window's fresh device context (handle 0 or not a
// number: the screen), in the record order of platform/core/ui_hooks.h.
host::Value _APIGETTEXTMETRICS(const host::Value& nHwnd = {});

// Colour numbers: red in bits 0-7, green 8-15, blue 16-23. Each part takes the low 8 bits.
int _APIRGB(const host::Value& nRed, const host::Value& nGreen, const host::Value& nBlue);
int _APIGETRVALUE(const host::Value& nColor);
int _APIGETGVALUE(const host::Value& nColor);
int _APIGETBVALUE(const host::Value& nColor);

// 1 while a Shift (Ctrl) key is down, else 0.
int _GETSHIFTSTATE();
int _GETCTRLSTATE();

// Occurrences of the first character of cChar in cText.
int _CHRCOUNT(const host::Value& cChar, const host::Value& cText);
// Position of the n-th occurrence of the first character of cChar, from the left / from the right
// (the latter over the full length of cText). n of 0 or less finds nothing.
int _ATNEXT(const host::Value& cChar, const host::Value& cText, const host::Value& nCount = {});
int _RATNEXT(const host::Value& cChar, const host::Value& cText, const host::Value& nCount = {});
// Position of the n-th occurrence of cSearch, overlapping occurrences counted.
int _STRATNEXT(const host::Value& cSearch, const host::Value& cText, const host::Value& nCount = {});
// Position of the first occurrence of cSearch after the first nSkip characters; 0 when nSkip is
// negative or not below the text's length.
int _STRATX(const host::Value& cSearch, const host::Value& cText, const host::Value& nSkip = {});
// Position of the n-th occurrence of cWord as a whole word: delimited by blank, line feed, tab,
// carriage return, the ends of the text and each character of cDelimiters.
int _WORDATNEXT(const host::Value& cWord, const host::Value& cText, const host::Value& nCount = {},
                const host::Value& cDelimiters = {});
// Occurrences of cSearch, overlapping ones counted.
int _STRCOUNT(const host::Value& cSearch, const host::Value& cText);

// cText with every occurrence of cSearch (left to right, not overlapping) replaced by cReplace,
// or removed when cReplace is missing or empty.
std::string _CHRSWAP(const host::Value& cText, const host::Value& cSearch, const host::Value& cReplace = {});

// Fields of a text: field 1 starts at the text's start, field n after the (n-1)-th opening
// delimiter, and each ends before the next closing delimiter or at the end of the text.
// _STREXTRACT opens and closes with the first character of cDelimiter; _STRSWAP opens with the
// first and closes with the second (or the first when there is only one). Field 0 or a missing
// number is field 1.
// The field's content; "" for a field that does not exist or a negative number.
std::string _STREXTRACT(const host::Value& cText, const host::Value& cDelimiter,
                        const host::Value& nField = {});
// cText with the field's content replaced by cNew; unchanged when the field does not exist.
std::string _STRSWAP(const host::Value& cText, const host::Value& cDelimiter, const host::Value& nField,
                     const host::Value& cNew);

// The character at nPos (over the full length) as a 1-character text; "" outside the text.
std::string _CHARPOS(const host::Value& cText, const host::Value& nPos);

// Words start at the text's start and after every blank (32). Both capitalise the first letter
// a-z of each word; _CAPFIRST also makes every other letter A-Z small. No other byte changes.
std::string _CAPFIRST(const host::Value& cText);
std::string _CAPITALIZE(const host::Value& cText);

// The word or run of blanks holding position nPos: its start, and the position just after its end.
// Positions are held to 1 .. length + 1 (the end of the text counts as a non-blank); a value that
// is not a text gives 0.
int _GETWORDSTART(const host::Value& cText, const host::Value& nPos);
int _GETWORDEND(const host::Value& cText, const host::Value& nPos);
