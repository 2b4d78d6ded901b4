#pragma once
// The price comparison of an offer: the cost of the comparison quantity at the price per 100
// pieces, once without and once with the one-off tool cost.

#include <string>

namespace vorovoz {

struct PriceComparison {
    double cost = 0;          // price × quantity / 100
    double costWithTool = 0;  // cost + tool cost
};

PriceComparison comparePrice(double pricePer100, double quantity, double toolCost);

// The number an entry shows in German notation: every "." removed and, for a field with decimals,
// "," read as the decimal point; text that is no number counts as 0.
double entryNumber(const std::string& shown, bool decimals);

// An amount as the comparison captions show it: "@$ 999,999,999" (whole units, "." between
// thousands groups, no currency sign).
std::string costCaption(double amount);

}  // namespace vorovoz
