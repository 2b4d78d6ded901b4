#include "program/output/output_choice.h"

#include "platform/core/numbers.h"

namespace vorovoz::output {

Body listBody(const OutputChoice& c) {
    const std::string& n = c.className;
    if (n == "USLISTE")
        return Body::users;
    if (n == "LILISTE")
        return Body::suppliers;
    if (n == "LGLISTE")
        return Body::groups;
    if (n == "AFLISTE")
        return c.supplierLetter ? Body::letter : Body::requestList;
    if (n == "AGLISTE")
        return c.byRequest || c.byMaterial ? Body::comparison : Body::offerList;
    return Body::none;
}

double comparisonQuantity(const host::Value& quantity) {
    if (quantity.isNumber())
        return quantity.number();
    if (!quantity.isText())
        return 0;
    std::string text;
    for (char ch : quantity.text())
        if (ch != '.')
            text += ch;
    return host::val(text).value;
}

}  // namespace vorovoz::output
