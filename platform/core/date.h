#pragma once
// A date of the runtime: a day number, with a distinct empty date.

#include <compare>
#include <cstdint>

namespace host {

struct Date {
    // Julian day number; 0 is the empty date.
    int32_t julian = 0;

    constexpr bool isEmpty() const { return julian == 0; }
    constexpr auto operator<=>(const Date&) const = default;
};

}  // namespace host
