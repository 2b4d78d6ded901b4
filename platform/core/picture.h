#pragma once
// Edit pictures: how a value is shown in an entry, a caption or a printed column, and how an
// edited text is read back into a value. One implementation serves all of them.
//
// A picture is an optional function part, "@" and letters up to the first blank, followed by a
// template ("@K 99999.99", "@D", "@$ 999,999,999", "9,999,999.99", "L", 20 × "X"):
//   function letters (either case)
//     D  the value is a date, written in the current date format
//     K  the first key typed replaces the text (the single-line entry does it by marking)
//     $  an amount of money: no currency sign is added, the width stays that of the template
//     !  text in upper case
//     none ("@ "): nothing special
//   template characters
//     9  a digit (for a number also its "-")   .  the decimal point of a number
//     ,  a thousands separator, shown only where a digit stands to its left
//     X  any character     !  any character, in upper case     L  a logical (T or F)
//     every other character is copied as it stands.
//
// Numbers are right-aligned to the template's width and rounded half away from zero to its
// decimals. A number that does not fit fills the width with "*"; a negative one carries its "-"
// right before its first digit, inside the width. The notation decides the two separators: German
// shows "." between thousands and "," before the decimals (1234.5 under "999,999.99" is
// "  1.234,50"), English the other way round. A number without a template of digits is shown with
// the template its default text implies (width 10, plus "." and its decimals), so it also follows
// the notation.
//
// A date (any picture) is written in the current date format; the empty date gives the format with
// blanks for its digits ("  .  .  "). A logical is "T" or "F". A text without template is shown as
// it stands; with a template it is cut or padded with blanks to the template's width, position for
// position, a literal of the template taking the place of the character beneath it.

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/settings.h"
#include "platform/core/value.h"

namespace host {

// A picture split into its function letters and its template.
class Picture {
public:
    Picture() = default;
    explicit Picture(std::string_view text);

    const std::string& text() const { return text_; }
    // The function letters in upper case, without the "@": "K" for "@K 99999.99".
    const std::string& functions() const { return functions_; }
    // Everything after the function part: "99999.99" for "@K 99999.99".
    const std::string& mask() const { return mask_; }

    bool hasFunction(char letter) const;
    // The template holds a digit position, so a number is laid out by it.
    bool isNumericMask() const;
    // Digit positions after the template's decimal point.
    int decimals() const;

private:
    std::string text_;
    std::string functions_;
    std::string mask_;
};

// What the edit engine may put at one position of a formatted text.
enum class PictureSlot : char {
    Literal,    // fixed: a date separator, the decimal point, a character copied from the template
    Separator,  // a number's thousands separator: blank or the separator, never typed
    Digit,      // "9": a digit; in a number also "-"
    Any,        // "X", or a text without template: any character
    Upper,      // "!" or "@!": any character, turned to upper case
    Logical,    // "L": T, F, Y, N, J in either case
};

// Position by position, what may be edited in the text transform(value, picture) gives.
struct BufferLayout {
    std::vector<PictureSlot> slots;
    // 1-based position of a number's decimal point; 0 when it has none.
    int decimalPos = 0;

    int length() const { return int(slots.size()); }
    // The kind of a 1-based position; Literal outside the text.
    PictureSlot at(int pos) const;
    bool isEditable(int pos) const;
};

// The value as text through the picture, in the given notation (the process notation when none
// is given). Nothing, arrays, objects and callables give "".
std::string transform(const Value& value, std::string_view picture);
std::string transform(const Value& value, std::string_view picture, Notation notation);

// The value of type letter `type` ("C", "M", "N", "D", "L") that an edited text stands for.
//   N: the thousands separators are removed and the decimal separator read as "." (German: every
//      "." goes and "," becomes "."); the integer part and the decimals each read from their first
//      non-blank character up to the next blank ("500  0,00" is 500), and the runtime's val() reads
//      the result; the number keeps the template's decimals (without a numeric template: those of
//      the text).
//   D: the text read in the current date format and epoch; no date gives the empty date.
//   L: true when the first non-blank character is T, Y or J (either case).
//   C, M and any other letter: the text as it stands.
Value untransform(std::string_view text, std::string_view picture, char type);
Value untransform(std::string_view text, std::string_view picture, char type, Notation notation);

// The layout of the text transform(value, picture) gives for this value.
BufferLayout bufferLayout(const Value& value, std::string_view picture);

}  // namespace host
