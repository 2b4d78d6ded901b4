/*
 * Cuts a text into its display lines by the positions the line model returns; the line of the last
 * non-blank character sets how many there are.
 */
#include "program/requests/remark_wrap.h"

namespace vorovoz {
namespace {

std::string rtrim(const std::string& text) {
    std::size_t end = text.find_last_not_of(' ');
    return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

}  // namespace

std::string hardWrap(const std::string& raw, const LineModel& lines) {
    std::string text = rtrim(raw);
    int length = int(text.size());
    if (length == 0)
        return {};
    int last = lines.lineFromChar(length);
    std::string result;
    for (int i = 1; i <= last; ++i) {
        int start = lines.charFromLine(i);
        // With lines starting at 1 and 6 in 8 characters, this gives 1 to 5, then 6 to 8.
        int end = i == last ? length : lines.charFromLine(i + 1) - 1;
        if (end >= start)
            result += text.substr(std::size_t(start - 1), std::size_t(end - start + 1));
        // Below two characters, size() - 2 would wrap around and compare would throw.
        if (result.size() < 2 || result.compare(result.size() - 2, 2, "\r\n") != 0)
            result += "\r\n";
    }
    return result;
}

int remarkLineCount(const std::string& text, const LineModel& lines) {
    return lines.lineFromChar(int(rtrim(text).size()));
}

}  // namespace vorovoz
