#pragma once
// "ungültiges Datum"_cp: a text literal written in UTF-8 source, turned into code page 850 bytes
// while compiling. A character the code page lacks is a compile error, not a silent "?".

#include <algorithm>
#include <cstddef>
#include <string>

#include "platform/core/cp850.h"

namespace host::detail {

template <std::size_t N>
struct Utf8Literal {
    char bytes[N]{};
    constexpr Utf8Literal(const char (&s)[N]) { std::copy_n(s, N, bytes); }
};

// Number of code page 850 characters in the literal, and the characters themselves.
struct Cp850Text {
    char chars[512]{};
    std::size_t size = 0;
};

template <std::size_t N>
consteval Cp850Text toCp850(const Utf8Literal<N>& lit) {
    Cp850Text out;
    for (std::size_t i = 0; i + 1 < N;) {
        unsigned char b = static_cast<unsigned char>(lit.bytes[i]);
        char32_t cp;
        std::size_t len;
        if (b < 0x80) {
            cp = b;
            len = 1;
        } else if ((b & 0xE0) == 0xC0) {
            cp = b & 0x1F;
            len = 2;
        } else if ((b & 0xF0) == 0xE0) {
            cp = b & 0x0F;
            len = 3;
        } else {
            throw "four-byte UTF-8 characters have no code page 850 form";
        }
        for (std::size_t k = 1; k < len; ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(lit.bytes[i + k]) & 0x3F);
        int byte = cp850::fromUnicode(cp);
        if (byte < 0)
            throw "character not in code page 850";
        if (out.size == sizeof out.chars)
            throw "literal too long";
        out.chars[out.size++] = static_cast<char>(byte);
        i += len;
    }
    return out;
}

template <Utf8Literal L>
inline constexpr Cp850Text kConverted = toCp850(L);

}  // namespace host::detail

template <host::detail::Utf8Literal L>
std::string operator""_cp() {
    return std::string(host::detail::kConverted<L>.chars, host::detail::kConverted<L>.size);
}
