#pragma once
// The runtime's small text operations on code page 850 bytes. Blanks are the character 32 only;
// tabs and line ends are ordinary characters here. Case mapping is in cp850.h.

#include <string>
#include <string_view>

namespace host::text {

std::string trimRight(std::string_view text);
std::string trimLeft(std::string_view text);
std::string trim(std::string_view text);

// The text filled with `fill` on the left (padLeft) or right (padRight) up to `length`.
// A longer text is cut to `length`, keeping its start, so the result is always `length` long;
// a length below 0 counts as 0.
std::string padLeft(std::string_view text, int length, char fill = ' ');
std::string padRight(std::string_view text, int length, char fill = ' ');

// The text `count` times; "" for a count of 0 or less.
std::string replicate(std::string_view text, int count);

}  // namespace host::text
