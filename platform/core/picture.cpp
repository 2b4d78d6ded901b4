/*
 * Turns values into fixed-position text through a picture, reads edited text back, and tells an
 * editor which positions it may change. Picture splits its text into function letters and a
 * template; transform() and bufferLayout() then switch on the value's type and walk that template,
 * while untransform() goes by a type letter. For numbers, numericMask() supplies the template to
 * both sides, so slot and character stay in step. A change to how a template character is shown
 * therefore needs the same change in the layout.
 */
#include "platform/core/picture.h"

#include <algorithm>

#include "platform/core/cp850.h"
#include "platform/core/dates.h"
#include "platform/core/numbers.h"

namespace host {

namespace {

// Templates are written with "," and "." in either notation; the notation only decides which
// characters appear in the text and are read back from it.
char groupChar(Notation notation) {
    return notation == Notation::German ? '.' : ',';
}

char pointChar(Notation notation) {
    return notation == Notation::German ? ',' : '.';
}

bool isDateLetter(char c) {
    c = char(cp850::toLower(static_cast<unsigned char>(c)));
    return c == 'd' || c == 'm' || c == 'y';
}

// The template a number is laid out by: the picture's own when it has digit positions, else the
// one its default text implies, so that such numbers follow the notation as well.
std::string numericMask(const Picture& picture, int decimals) {
    if (picture.isNumericMask())
        return picture.mask();
    // Ten digit positions plus the decimals match defaultWidth(): with 2 decimals the template is
    // "9999999999.99", 13 wide.
    std::string mask(kDefaultNumberWidth, '9');
    if (decimals > 0)
        mask += '.' + std::string(std::size_t(decimals), '9');
    return mask;
}

// Fills decimals from left to right, then the integer from right to left, and places the sign
// last, once the leftmost digit is known. German -1234.5 under "999,999.99": "50" goes behind the
// point, 4, 3, 2 fill the right group, the separator appears because 1 is still to come, and "-"
// lands before the 1: " -1.234,50".
std::string formatNumber(const Number& number, const std::string& mask, Notation notation) {
    const std::size_t width = mask.size();
    const std::string overflow(width, '*');
    const std::size_t point = mask.find('.');
    const std::size_t integerEnd = point == std::string::npos ? width : point;
    const int decimals = int(std::count(mask.begin() + std::ptrdiff_t(integerEnd), mask.end(), '9'));
    const bool hasIntegerDigits = std::find(mask.begin(), mask.begin() + std::ptrdiff_t(integerEnd), '9') !=
                                  mask.begin() + std::ptrdiff_t(integerEnd);

    // Rounding comes before the fit check, so 999.995 under "999.99" becomes 1000.00 and
    // overflows.
    std::string digits = fixed(number.value, decimals);
    if (digits.find_first_not_of("-0123456789.") != std::string::npos)
        return overflow;  // infinite or not a number
    const bool negative = !digits.empty() && digits[0] == '-';
    if (negative)
        digits.erase(0, 1);
    const std::size_t dot = digits.find('.');
    std::string integer = digits.substr(0, dot);
    const std::string fraction = dot == std::string::npos ? "" : digits.substr(dot + 1);
    if (integer == "0" && !hasIntegerDigits && decimals > 0)
        integer.clear();  // ".99" shows 0.5 as ",50"

    std::string out(width, ' ');
    std::size_t f = 0;
    for (std::size_t k = integerEnd; k < width; ++k) {
        if (k == point)
            out[k] = pointChar(notation);
        else if (mask[k] == '9')
            out[k] = f < fraction.size() ? fraction[f++] : '0';
        else
            out[k] = mask[k];
    }
    int remaining = int(integer.size());
    int leftmost = -1;
    for (int k = int(integerEnd) - 1; k >= 0; --k) {
        if (mask[k] == '9') {
            if (remaining > 0) {
                out[k] = integer[--remaining];
                leftmost = k;
            }
        } else if (mask[k] == ',') {
            // A separator stands only between digits: one is still to come on its left.
            out[k] = remaining > 0 ? groupChar(notation) : ' ';
        } else {
            out[k] = mask[k];
        }
    }
    // Digits left without a position would be lost from the high end: 1234 under "999" would read
    // 234.
    if (remaining > 0)
        return overflow;
    if (negative) {
        // The sign needs a blank directly left of the first digit. An unused separator position
        // serves too: -123 under "999,999" gives "   -123". With no integer digit shown, the place
        // before the decimal point is tried; -999 under "999" has no room and overflows.
        int sign = (leftmost < 0 ? int(integerEnd) : leftmost) - 1;
        if (sign < 0 || out[sign] != ' ')
            return overflow;
        out[sign] = '-';
    }
    return out;
}

std::string formatText(const std::string& text, const Picture& picture) {
    const bool upperAll = picture.hasFunction('!');
    const std::string& mask = picture.mask();
    if (mask.empty())
        return upperAll ? cp850::upper(text) : text;
    // Positions pair one to one, so a literal uses up the text character beneath it: "1234" under
    // "99/99" gives "12/4 ".
    std::string out(mask.size(), ' ');
    for (std::size_t k = 0; k < mask.size(); ++k) {
        char c = k < text.size() ? text[k] : ' ';
        switch (mask[k]) {
            case '9':
            case 'X':
            case 'L':
                out[k] = upperAll ? char(cp850::toUpper(static_cast<unsigned char>(c))) : c;
                break;
            case '!':
                out[k] = char(cp850::toUpper(static_cast<unsigned char>(c)));
                break;
            default:
                out[k] = mask[k];
        }
    }
    return out;
}

// A part of a number as the user sees it: from its first character to the next blank. A blank
// between two digits ends the part instead of joining them, which would read a digit left over
// from an earlier value as one the user typed.
std::string digitRun(std::string_view part) {
    std::size_t first = part.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    // When no blank follows, the count computed from npos is still at least the remaining length,
    // and substr() stops at the end.
    return std::string(part.substr(first, part.find(' ', first) - first));
}

PictureSlot textSlot(char maskChar, bool upperAll) {
    switch (maskChar) {
        case '9':
            return PictureSlot::Digit;
        case 'X':
            return upperAll ? PictureSlot::Upper : PictureSlot::Any;
        case '!':
            return PictureSlot::Upper;
        case 'L':
            return PictureSlot::Logical;
        default:
            return PictureSlot::Literal;
    }
}

}  // namespace

Picture::Picture(std::string_view text) : text_(text) {
    if (!text.empty() && text[0] == '@') {
        std::size_t blank = text.find(' ');
        std::string_view letters =
            text.substr(1, blank == std::string_view::npos ? std::string_view::npos : blank - 1);
        // Stored in upper case, so hasFunction() need only convert the letter asked for. Without a
        // blank, as in "@K", the template stays empty.
        functions_ = cp850::upper(letters);
        if (blank != std::string_view::npos)
            mask_ = std::string(text.substr(blank + 1));
    } else {
        mask_ = std::string(text);
    }
}

bool Picture::hasFunction(char letter) const {
    return functions_.find(char(cp850::toUpper(static_cast<unsigned char>(letter)))) != std::string::npos;
}

bool Picture::isNumericMask() const {
    return mask_.find('9') != std::string::npos;
}

int Picture::decimals() const {
    std::size_t point = mask_.find('.');
    if (point == std::string::npos)
        return 0;
    return int(std::count(mask_.begin() + std::ptrdiff_t(point), mask_.end(), '9'));
}

PictureSlot BufferLayout::at(int pos) const {
    // Positions outside the text count as Literal, so a cursor standing just past the end can be
    // tested without a range check.
    return pos >= 1 && pos <= length() ? slots[std::size_t(pos - 1)] : PictureSlot::Literal;
}

bool BufferLayout::isEditable(int pos) const {
    PictureSlot s = at(pos);
    return s != PictureSlot::Literal && s != PictureSlot::Separator;
}

std::string transform(const Value& value, std::string_view picture) {
    return transform(value, picture, settings::notation());
}

std::string transform(const Value& value, std::string_view pictureText, Notation notation) {
    Picture picture(pictureText);
    switch (value.type()) {
        case Value::Type::Text:
            return formatText(value.text(), picture);
        case Value::Type::Number: {
            Number number = value.numberWithDecimals();
            return formatNumber(number, numericMask(picture, number.decimals), notation);
        }
        case Value::Type::Date:
            return dateToText(value.date());
        case Value::Type::Logical:
            return value.logical() ? "T" : "F";
        default:
            return {};
    }
}

Value untransform(std::string_view text, std::string_view picture, char type) {
    return untransform(text, picture, type, settings::notation());
}

Value untransform(std::string_view text, std::string_view pictureText, char type, Notation notation) {
    switch (type) {
        case 'N': {
            std::string integer, fraction;
            bool afterPoint = false;
            for (char c : text) {
                if (c == groupChar(notation))
                    continue;
                // A second decimal character goes into the fraction as ".", where val() stops:
                // German "1,2,3" reads as 1.2.
                if (c == pointChar(notation) && !afterPoint)
                    afterPoint = true;
                else
                    (afterPoint ? fraction : integer) += c == pointChar(notation) ? '.' : c;
            }
            // An empty integer part is fine: ",50" becomes ".50". An overflow text of "*" has no
            // digits and reads as 0.
            std::string plain = digitRun(integer);
            if (afterPoint)
                plain += '.' + digitRun(fraction);
            Number number = val(plain);
            Picture picture(pictureText);
            // Only the count of decimals is replaced here; the value itself is not rounded to it.
            if (picture.isNumericMask())
                number.decimals = picture.decimals();
            return Value(number);
        }
        case 'D':
            return Value(textToDate(text));
        case 'L': {
            std::size_t first = text.find_first_not_of(' ');
            if (first == std::string_view::npos)
                return Value(false);
            char c = char(cp850::toUpper(static_cast<unsigned char>(text[first])));
            return Value(c == 'T' || c == 'Y' || c == 'J');
        }
        default:
            return Value(std::string(text));
    }
}

// For numbers the slots come from the template, not the digits, so they also describe a number
// shown as "*" over its whole width.
BufferLayout bufferLayout(const Value& value, std::string_view pictureText) {
    Picture picture(pictureText);
    BufferLayout layout;
    switch (value.type()) {
        case Value::Type::Text: {
            const bool upperAll = picture.hasFunction('!');
            if (picture.mask().empty()) {
                // Without a template the text's own length sets the layout, so an empty text has
                // no slots.
                layout.slots.assign(value.text().size(), upperAll ? PictureSlot::Upper : PictureSlot::Any);
            } else {
                for (char c : picture.mask())
                    layout.slots.push_back(textSlot(c, upperAll));
            }
            break;
        }
        case Value::Type::Number: {
            std::string mask = numericMask(picture, value.decimals());
            std::size_t point = mask.find('.');
            for (std::size_t k = 0; k < mask.size(); ++k) {
                // A comma behind the decimal point is a literal, since formatNumber() copies it
                // there unchanged. Without a point, npos makes every comma a separator.
                if (mask[k] == '9')
                    layout.slots.push_back(PictureSlot::Digit);
                else if (mask[k] == ',' && k < point)
                    layout.slots.push_back(PictureSlot::Separator);
                else
                    layout.slots.push_back(PictureSlot::Literal);
            }
            // "999,999.99" has its point at index 7, giving position 8; number entry takes the
            // editable slots before it as the integer part.
            if (point != std::string::npos)
                layout.decimalPos = int(point) + 1;
            break;
        }
        case Value::Type::Date:
            // Each format letter is one digit position: "dd.mm.yyyy" gives eight digits and two
            // literals.
            for (char c : settings::dateFormat())
                layout.slots.push_back(isDateLetter(c) ? PictureSlot::Digit : PictureSlot::Literal);
            break;
        case Value::Type::Logical:
            layout.slots.push_back(PictureSlot::Logical);
            break;
        default:
            break;
    }
    return layout;
}

}  // namespace host
