#include "program/output/output_values.h"

#include "platform/core/clock.h"
#include "platform/core/dates.h"
#include "platform/core/numbers.h"
#include "platform/core/picture.h"
#include "platform/core/settings.h"
#include "platform/core/text.h"
#include "platform/db/database.h"

namespace vorovoz::output {

namespace {

host::db::WorkArea& areaOf(int area) {
    return host::db::area(area);
}

// A remark line in pieces of at most `columns` characters: broken at the last blank that keeps a
// piece within them (the blank dropped), a word longer than a piece within the word. The line's own
// leading blanks stay; its trailing blanks go. A line that fits, or a blank one, is the one piece.
std::vector<std::string> wrappedLine(const std::string& line, std::size_t columns) {
    std::string rest = host::text::trimRight(line);
    if (columns == 0 || rest.size() <= columns)
        return {line};
    std::vector<std::string> pieces;
    while (rest.size() > columns) {
        std::size_t cut = rest.find_last_of(' ', columns);
        // A blank before the first word is no place to break.
        if (cut == std::string::npos || rest.find_first_not_of(' ') >= cut)
            cut = columns;
        pieces.push_back(host::text::trimRight(rest.substr(0, cut)));
        std::size_t next = rest.find_first_not_of(' ', cut);
        rest = next == std::string::npos ? std::string() : rest.substr(next);
    }
    if (!rest.empty())
        pieces.push_back(rest);
    return pieces;
}

}  // namespace

host::Value fieldValue(std::string_view name, int area) {
    return areaOf(area).fieldGet(name);
}

std::string fieldText(std::string_view name, int area) {
    host::Value v = fieldValue(name, area);
    return v.isText() ? v.text() : std::string();
}

std::string fieldDate(std::string_view name, int area) {
    host::Value v = fieldValue(name, area);
    return host::dateToText(v.isDate() ? v.date() : host::Date{});
}

std::string fieldNumber(std::string_view name, std::string_view picture, int area) {
    host::Value v = fieldValue(name, area);
    return pictured(v.isNumber() ? v.number() : 0.0, picture);
}

std::string pictured(double value, std::string_view picture) {
    std::string pic(picture);
    // The money mark asks for no sign of its own here: the digits and separators are those of the
    // plain picture.
    if (pic.starts_with("@$"))
        pic.erase(1, 1);
    return host::transform(host::Value(value), pic, host::Notation::English);
}

std::string whole(double value, int width) {
    return host::str(value, width, 0);
}

std::string pageLabel(int page) {
    return "Seite: " + whole(page, 3);
}

std::string progressMessage(std::string_view prefix) {
    return std::string(prefix) + whole(host::db::area().relativePosition(), 3) + " %)";
}

std::string dateLine(const std::string& headerText) {
    return "Datum: " + host::dateToText(host::clock::today()) + "  " + headerText;
}

bool isBlank(std::string_view text) {
    return text.find_first_not_of(' ') == std::string_view::npos;
}

std::vector<std::string> remarkLines(const std::string& remark) {
    // The window ends a line with CR LF, whose line feed goes. A tool of another system ends it with
    // a line feed alone, which taken out glued each line to the next: it ends a line as a CR does.
    std::string text;
    for (std::size_t i = 0; i < remark.size(); ++i)
        if (remark[i] != '\n')
            text += remark[i];
        else if (i == 0 || remark[i - 1] != '\r')
            text += '\r';
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t cr = text.find('\r'); cr != std::string::npos; cr = text.find('\r', start)) {
        lines.push_back(text.substr(start, cr - start));
        start = cr + 1;
    }
    // The field's padding is no part of a last line that lacks its line end.
    std::string rest = host::text::trimRight(text.substr(start));
    if (!rest.empty())
        lines.push_back(rest);
    return lines;
}

std::vector<std::string> remarkLinesWithin(const std::string& remark, std::size_t columns) {
    std::vector<std::string> lines;
    for (const std::string& stored : remarkLines(remark))
        for (std::string& piece : wrappedLine(stored, columns))
            lines.push_back(std::move(piece));
    return lines;
}

OfferCosts offerCosts(double pricePer100, double quantity, double toolCost) {
    double cost = pricePer100 * quantity / 100;
    return {cost, cost + toolCost};
}

}  // namespace vorovoz::output
