/*
 * Trims, pads and repeats byte strings, returning a new string each time, so no result refers to
 * the caller's buffer.
 */
#include "platform/core/text.h"

#include <algorithm>

namespace host::text {

std::string trimRight(std::string_view text) {
    std::size_t end = text.find_last_not_of(' ');
    return std::string(end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1));
}

// A text of blanks only gives npos, which must not reach substr: a start beyond the end throws.
std::string trimLeft(std::string_view text) {
    std::size_t start = text.find_first_not_of(' ');
    return std::string(start == std::string_view::npos ? std::string_view() : text.substr(start));
}

std::string trim(std::string_view text) {
    return trimLeft(trimRight(text));
}

// The clamp comes before the cast, since a negative length would turn into a huge size_t. With '0'
// as fill and length 3, "7" gives "007" and "1234" gives "123".
std::string padLeft(std::string_view text, int length, char fill) {
    std::size_t n = std::size_t(std::max(length, 0));
    if (text.size() >= n)
        return std::string(text.substr(0, n));
    return std::string(n - text.size(), fill) + std::string(text);
}

std::string padRight(std::string_view text, int length, char fill) {
    std::size_t n = std::size_t(std::max(length, 0));
    if (text.size() >= n)
        return std::string(text.substr(0, n));
    return std::string(text) + std::string(n - text.size(), fill);
}

std::string replicate(std::string_view text, int count) {
    std::string out;
    if (count <= 0)
        return out;
    out.reserve(text.size() * std::size_t(count));
    for (int i = 0; i < count; ++i)
        out += text;
    return out;
}

}  // namespace host::text
