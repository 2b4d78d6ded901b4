/*
 * Works out an offer's two costs and converts between displayed amounts and plain numbers.
 */
#include "program/requests/offer_prices.h"

#include "platform/core/numbers.h"
#include "platform/core/picture.h"

namespace vorovoz {

PriceComparison comparePrice(double pricePer100, double quantity, double toolCost) {
    // 250 per 100 for 1000 pieces gives 2500.
    double cost = pricePer100 * quantity / 100;
    return {cost, cost + toolCost};
}

double entryNumber(const std::string& shown, bool decimals) {
    std::string text;
    for (char c : shown) {
        if (c == '.')
            continue;
        // With decimals, "1.234,50" reaches val as "1234.50".
        text += (decimals && c == ',') ? '.' : c;
    }
    return host::val(text).value;
}

std::string costCaption(double amount) {
    return host::transform(host::Value(amount), "@$ 999,999,999");
}

}  // namespace vorovoz
