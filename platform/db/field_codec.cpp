#include "platform/db/field_codec.h"

#include "platform/core/dates.h"
#include "platform/core/numbers.h"
#include "platform/db/db_error.h"

namespace host::db {

Value decodeField(const Field& field, std::string_view bytes) {
    switch (field.type) {
        case 'N':
            return Number{val(bytes).value, int(field.decimals)};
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
