#include "platform/db/field_codec.h"

#include <iterator>

#include "platform/core/dates.h"
#include "platform/core/numbers.h"
#include "platform/db/db_error.h"

namespace host::db {

namespace {

// Powers of ten a double holds exactly.
constexpr double kExactPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

}  // namespace

double decodeNumber(std::string_view text) {
    // The runtime's VAL, without the detour through text and strtod for the numbers fields hold: a
    // whole mantissa below 2^53 divided by an exact power of ten rounds once, exactly as strtod
    // rounds the decimal text. Anything longer takes the general way.
    size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    constexpr uint64_t kLimit = (uint64_t(1) << 53) / 10;
    uint64_t mantissa = 0;
    size_t decimals = 0;
    bool point = false;
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (c >= '0' && c <= '9') {
            if (mantissa >= kLimit)
                return val(text).value;
            mantissa = mantissa * 10 + uint64_t(c - '0');
            if (point)
                ++decimals;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (decimals >= std::size(kExactPowers))
        return val(text).value;
    if (mantissa == 0)
        return 0;  // no minus zero from "-0"
    double value = double(mantissa) / kExactPowers[decimals];
    return negative ? -value : value;
}

Value decodeField(const Field& field, std::string_view bytes) {
    switch (field.type) {
        case 'N':
            return Number{decodeNumber(bytes), int(field.decimals)};
        case 'D':
            return dateFromDtos(bytes);
        case 'L':
            return !bytes.empty() &&
                   (bytes[0] == 'T' || bytes[0] == 't' || bytes[0] == 'Y' || bytes[0] == 'y');
        case 'M':
            return std::string();
        default:
            return std::string(bytes);
    }
}

std::string emptyField(const Field& field) {
    return std::string(field.width, ' ');
}

std::string encodeField(const Field& field, const Value& value) {
    auto typeError = [&]() {
        fail("data type error: field " + field.name + " of type " + std::string(1, field.type) +
                 " cannot take a value of type " + std::string(1, value.typeLetter()),
             {}, gen::kDataType);
    };
    switch (field.type) {
        case 'N': {
            if (!value.isNumber())
                typeError();
            std::string text = str(value.number(), int(field.width), int(field.decimals));
            if (text.find('*') != std::string::npos)
                fail("number too wide for field " + field.name + ": " +
                         fixed(value.number(), int(field.decimals)),
                     {}, gen::kDataWidth);
            return text;
        }
        case 'D':
            if (!value.isDate())
                typeError();
            return dtos(value.date());
        case 'L':
            if (!value.isLogical())
                typeError();
            return value.logical() ? "T" : "F";
        case 'M':
            fail("memo field " + field.name + " cannot be written", {}, gen::kUnsupported);
        default: {
            if (!value.isText())
                typeError();
            std::string text = value.text().substr(0, field.width);
            text.resize(field.width, ' ');
            return text;
        }
    }
}

int fieldTypeCode(char type) {
    switch (type) {
        case 'N':
            return 4;
        case 'L':
            return 8;
        case 'D':
            return 16;
        default:
            return 1;
    }
}

}  // namespace host::db
