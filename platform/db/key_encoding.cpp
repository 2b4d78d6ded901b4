/*
 * Turns values into key bytes of a fixed width, and into the bytes a seek looks for. Both entry
 * points use encodeKey for numbers and dates, so a sought number agrees byte for byte with a
 * stored one. They part over text, which is padded for storing but left short for seeking.
 */
#include "platform/db/key_encoding.h"

#include <algorithm>

#include "platform/core/dates.h"
#include "platform/core/numbers.h"

namespace host::db {

namespace {

std::string fitted(std::string text, int length) {
    text.resize(size_t(length), ' ');
    return text;
}

}  // namespace

// Its own inverse, since 92 - (92 - c) is c. The digits change their order, '0' becoming ',' and
// '9' becoming '#', while '.' stays itself.
std::string negateNumericKey(std::string text) {
    for (char& c : text)
        c = char(92 - c);
    return text;
}

std::string encodeKey(const Value& value, char type, int length, int decimals) {
    switch (type) {
        case 'N': {
            double n = value.isNumber() ? value.number() : 0.0;
            std::string text = str(n, length, decimals);
            // Stars mean the number does not fit the width: there is no digit or sign to rewrite.
            if (text.find('*') != std::string::npos)
                return fitted(std::move(text), length);
            // Zeros instead of STR's leading blanks, and the sign in front: only then does byte
            // order give numeric order across signs ('-' turns into '/', before every '0').
            // The sign decides after rounding: -0.001 at two decimals is written as 0.00.
            size_t minus = text.find('-');
            for (char& c : text)
                if (c == ' ' || c == '-')
                    c = '0';
            // The sign's place was looked up before the loop, which overwrites it. -12 in width 5
            // went from "  -12" to "00012", becomes "-0012" and then "/,,+*"; -13 gives "/,,+)",
            // which sorts before it.
            if (minus != std::string::npos) {
                text[0] = '-';
                text = negateNumericKey(std::move(text));
            }
            return fitted(std::move(text), length);
        }
        case 'D':
            return fitted(dtos(value.isDate() ? value.date() : Date{}), length);
        default:
            return fitted(value.isText() ? value.text() : std::string(), length);
    }
}

bool encodeSeekKey(const Value& value, char type, int length, int decimals, std::string& key) {
    switch (type) {
        case 'N':
            if (!value.isNumber())
                return false;
            key = encodeKey(value, type, length, decimals);
            return true;
        case 'D':
            if (!value.isDate())
                return false;
            key = encodeKey(value, type, length, decimals);
            return true;
        default:
            if (!value.isText())
                return false;
            const std::string& text = value.text();
            key.assign(text, 0, std::min(text.size(), size_t(length)));
            return true;
    }
}

}  // namespace host::db
