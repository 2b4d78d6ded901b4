/*
 * Converts a host::Value to text, logical, number or length by switching on its runtime type and
 * falling back to a fixed result for types without a case. Numbers become text through one shared
 * helper; NTRIM and ASSTRING strip its leading blanks, and STRINGNUMBER pads what NTRIM returns.
 * XLEN measures the untrimmed text instead, so its result can exceed the length of the NTRIM text.
 * Nothing is stored between calls.
 */
#include "library/base/conversions.h"

#include "platform/core/cp850.h"
#include "platform/core/dates.h"
#include "platform/core/numbers.h"
#include "platform/core/status.h"
#include "platform/core/text.h"

namespace {

// The default conversion with the given decimals, or the number's own when they are no number.
std::string defaultText(const host::Value& number, const host::Value& decimals) {
    if (decimals.isNumber())
        return host::str(host::Number{number.number(), host::truncToInt(decimals.number())});
    return host::str(number.numberWithDecimals());
}

}  // namespace

std::string NTRIM(const host::Value& nNumber, const host::Value& nDecimals) {
    if (!nNumber.isNumber())
        return {};
    return host::text::trimLeft(defaultText(nNumber, nDecimals));
}

bool ISOBJECTEX(const host::Value& xValue) {
    if (!xValue.isObject() || !xValue.object())
        return false;
    // The cast gives null for an object that carries no status, and such an object counts as
    // usable. The null check above must come first, because the pointer is dereferenced here.
    auto* status = dynamic_cast<const host::HasStatus*>(xValue.object().get());
    return !status || status->objectStatus() == 1;
}

std::string ASSTRING(const host::Value& xValue, const host::Value& nDecimals) {
    switch (xValue.type()) {
        case host::Value::Type::Number:
            // Without nDecimals the number is rounded to whole, whereas NTRIM keeps its own
            // decimals: 2.5 becomes "3" here.
            return host::text::trimLeft(
                defaultText(xValue, nDecimals.isNumber() ? nDecimals : host::Value(0)));
        case host::Value::Type::Logical:
            return xValue.logical() ? ".T." : ".F.";
        case host::Value::Type::Date:
            return host::dateToText(xValue.date());
        case host::Value::Type::Text:
            return xValue.text();
        default:
            return {};
    }
}

std::string STRINGNUMBER(const host::Value& nNumber, const host::Value& nLength, const host::Value& cFill) {
    if (!nNumber.isNumber())
        return {};
    std::string text = NTRIM(nNumber);
    char fill = cFill.isText() && !cFill.text().empty() ? cFill.text()[0] : ' ';
    // A length that is no number becomes 0, so the text comes back unpadded. The size is cast to
    // int below so that a negative length compares as smaller, not as a huge unsigned value. 42
    // with length 5 and fill "0" gives "00042".
    int length = nLength.isNumber() ? host::truncToInt(nLength.number()) : 0;
    // Cutting a number's text would show another number; a too-long text stays whole.
    if (length <= int(text.size()))
        return text;
    return host::text::padLeft(text, length, fill);
}

bool CASTL(const host::Value& xValue) {
    switch (xValue.type()) {
        case host::Value::Type::Number:
            return xValue.number() == 1;
        case host::Value::Type::Logical:
            return xValue.logical();
        case host::Value::Type::Text: {
            // Blanks are not trimmed, so "t" is true but " T" is false.
            std::string upper = host::cp850::upper(xValue.text());
            return upper == "T" || upper == ".T.";
        }
        default:
            return false;
    }
}

host::Number CASTN(const host::Value& xValue) {
    switch (xValue.type()) {
        case host::Value::Type::Number:
            return xValue.numberWithDecimals();
        case host::Value::Type::Logical:
            return host::Number{xValue.logical() ? 1.0 : 0.0, 0};
        case host::Value::Type::Text:
            return host::val(xValue.text());
        default:
            return host::Number{};
    }
}

int XLEN(const host::Value& xValue) {
    switch (xValue.type()) {
        case host::Value::Type::Number:
            // Blanks of the default width count: 5 without decimals gives 10, not 1.
            return int(host::str(xValue.numberWithDecimals()).size());
        case host::Value::Type::Date:
            return 8;
        case host::Value::Type::Logical:
            return 1;
        case host::Value::Type::Text:
            return int(xValue.text().size());
        case host::Value::Type::Array:
            return xValue.array() ? int(xValue.array()->size()) : 0;
        default:
            return 0;
    }
}
