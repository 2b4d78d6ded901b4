#pragma once
// How the outputs turn stored values into text: fields as stored (character fields at their full
// width), dates in the runtime's date format, numbers through the edit pictures with "," between
// thousands and "." before decimals, whole numbers right-aligned. A number too large for its
// picture shows as asterisks over the picture's width, never with digits dropped.
//
// GUI thread (the database engine's work areas).

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/value.h"

namespace vorovoz::output {

// The pictures the outputs use.
inline constexpr std::string_view kQuantityPicture = "@ 9,999,999,999";
inline constexpr std::string_view kPricePicture = "@ 999,999.99";
inline constexpr std::string_view kToolCostPicture = "@ 9,999,999.99";
inline constexpr std::string_view kCostPicture = "@ 999,999,999";
inline constexpr std::string_view kMoneyPricePicture = "@$ 999,999.99";
inline constexpr std::string_view kMoneyToolCostPicture = "@$ 9,999,999.99";
inline constexpr std::string_view kMoneyCostPicture = "@$ 999,999,999";

// Field `name` of the selected work area (area > 0: of that area), as stored.
host::Value fieldValue(std::string_view name, int area = 0);
// A character field as stored, blanks included; "" for a field that is not character.
std::string fieldText(std::string_view name, int area = 0);
// A date field as text in the runtime's date format.
std::string fieldDate(std::string_view name, int area = 0);
// A numeric field through a picture.
std::string fieldNumber(std::string_view name, std::string_view picture, int area = 0);

// A number through a picture, right-aligned to its width ("@$" shows no currency sign).
std::string pictured(double value, std::string_view picture);
// A number as a whole number right-aligned in `width` characters.
std::string whole(double value, int width);
// "Seite: " and the page number in 3 characters.
std::string pageLabel(int page);
// The progress message of a list: prefix + the selected area's relative position in per cent
// (3 characters) + " %)".
std::string progressMessage(std::string_view prefix);

// The date line of every output's header: "Datum: " + today + two blanks + the header text.
std::string dateLine(const std::string& headerText);

// Lines of a request's remark as the letters take them: line feeds removed, the pieces between
// carriage returns, a line feed alone (the line end of another system's tools) taken as one; a
// last piece without its carriage return is kept when it is not blank, so no text of the remark is
// lost.
std::vector<std::string> remarkLines(const std::string& remark);
// The remark's lines as remarkLines gives them, each broken into pieces of at most `columns`
// characters, so that a line of the remark's room set in the values' size holds each: at the last
// blank that keeps a piece within them (the blank dropped), a word longer than a piece within the
// word.
std::vector<std::string> remarkLinesWithin(const std::string& remark, std::size_t columns);
// Whether a text is empty or blanks alone.
bool isBlank(std::string_view text);

// The two costs of an offer: price per 100 pieces × quantity / 100, and that plus the tool cost,
// unrounded.
struct OfferCosts {
    double withoutTool = 0;
    double withTool = 0;
};
OfferCosts offerCosts(double pricePer100, double quantity, double toolCost);

}  // namespace vorovoz::output
