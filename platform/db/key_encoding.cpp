#include "platform/db/key_encoding.h"

#include "platform/core/dates.h"
#include "platform/core/numbers.h"

namespace host::db {

namespace {

std::string fitted(std::string text, int length) {
    text.resize(size_t(length), ' ');
    return text;
}

}  // namespace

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
            // The sign decides after rounding: -0.001 at two decimals is written as 0.00.
            if (text.find('-') != std::string::npos)
                text = negateNumericKey(std::move(text));
            return fitted(std::move(text), length);
        }
        case 'D':
            return fitted(dtos(value.isDate() ? value.date() : Date{}), length);
        default:
            return fitted(value.isText() ? value.text() : std::string(), length);
    }
}

std::optional<std::string> encodeSeekKey(const Value& value, char type, int length, int decimals) {
    switch (type) {
        case 'N':
            if (!value.isNumber())
                return std::nullopt;
            return encodeKey(value, type, length, decimals);
        case 'D':
            if (!value.isDate())
                return std::nullopt;
            return encodeKey(value, type, length, decimals);
        default:
            if (!value.isText())
                return std::nullopt;
            return value.text().substr(0, size_t(length));
    }
}

}  // namespace host::db
