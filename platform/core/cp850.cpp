/*
 * Converts text between UTF-8 and code page 850 and maps the case of code page 850 bytes. Case
 * questions are answered from tables indexed by byte, built at compile time from the pair list and
 * the ASCII letters. Conversion goes through Unicode code points one character at a time, and
 * input that cannot be represented turns into a question mark instead of failing. The case
 * functions work on single bytes, so UTF-8 text has to be converted before it reaches them.
 */
#include "platform/core/cp850.h"

#include <algorithm>
#include <utility>

namespace host::cp850 {

namespace {

// Lower-case byte, upper-case byte.
constexpr std::pair<unsigned char, unsigned char> kCasePairs[] = {
    {0x81, 0x9A}, {0x82, 0x90}, {0x83, 0xB6}, {0x84, 0x8E}, {0x85, 0xB7}, {0x86, 0x8F},
    {0x87, 0x80}, {0x88, 0xD2}, {0x89, 0xD3}, {0x8A, 0xD4}, {0x8B, 0xD8}, {0x8C, 0xD7},
    {0x8D, 0xDE}, {0x91, 0x92}, {0x93, 0xE2}, {0x94, 0x99}, {0x95, 0xE3}, {0x96, 0xEA},
    {0x97, 0xEB}, {0x9B, 0x9D}, {0xA0, 0xB5}, {0xA1, 0xD6}, {0xA2, 0xE0}, {0xA3, 0xE9},
    {0xA4, 0xA5}, {0xC6, 0xC7}, {0xD0, 0xD1}, {0xE4, 0xE5}, {0xE7, 0xE8}, {0xEC, 0xED},
};

struct CaseTables {
    std::array<unsigned char, 256> upper{};
    std::array<unsigned char, 256> lower{};
    std::array<bool, 256> alpha{};
    constexpr CaseTables() {
        for (int i = 0; i < 256; ++i) {
            // Each byte first maps to itself, so digits, signs and letters without a partner pass
            // through both case functions unchanged.
            upper[i] = lower[i] = static_cast<unsigned char>(i);
            alpha[i] = (i >= 'A' && i <= 'Z') || (i >= 'a' && i <= 'z');
        }
        for (int c = 'a'; c <= 'z'; ++c) {
            upper[c] = static_cast<unsigned char>(c - 32);
            lower[c - 32] = static_cast<unsigned char>(c);
        }
        // One entry fills both directions: the pair 0x82, 0x90 makes upper[0x82] 0x90 and
        // lower[0x90] 0x82.
        for (auto [lo, up] : kCasePairs) {
            upper[lo] = up;
            lower[up] = lo;
            alpha[lo] = alpha[up] = true;
        }
        // These count as letters but have no partner in the pair list, so changing case leaves
        // them as they are.
        for (unsigned char c : {0xE1, 0x98, 0xE6, 0xD5})  // ß ÿ µ ı
            alpha[c] = true;
    }
};

constexpr CaseTables kCase;

// Writes at most three bytes, which covers code points below 0x10000 and so the whole code page.
// U+00E9 becomes C3 A9, and U+2500 becomes E2 94 80.
void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

}  // namespace

std::string fromUtf8(std::string_view utf8) {
    std::string out;
    // Enough for any input, since each pass consumes at least one byte and writes exactly one.
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        unsigned char b = utf8[i];
        int extra = b < 0x80             ? 0
                    : (b & 0xE0) == 0xC0 ? 1
                    : (b & 0xF0) == 0xE0 ? 2
                    : (b & 0xF8) == 0xF0 ? 3
                                         : -1;
        // A byte that cannot start a sequence, or a sequence cut off by the end of the text, costs
        // one question mark per byte: E2 94 alone gives two.
        if (extra < 0 || i + extra >= utf8.size()) {
            out += '?';
            ++i;
            continue;
        }
        // The mask keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for one, two or
        // three continuation bytes.
        char32_t cp = extra == 0 ? b : b & (0x3F >> extra);
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            unsigned char cont = utf8[i + k];
            if ((cont & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (cont & 0x3F);
        }
        // Skips only the lead byte, so the byte that broke the sequence is read afresh: C3 41
        // gives "?A".
        if (!ok) {
            out += '?';
            ++i;
            continue;
        }
        int byte = fromUnicode(cp);
        // A valid character outside the code page becomes a single question mark, however many
        // bytes it took.
        out += byte < 0 ? '?' : char(byte);
        i += extra + 1;
    }
    return out;
}

// Relies on the round trip: a character that was replaced comes back as "?" and no longer matches,
// while a question mark already in the text survives.
bool holdsAll(std::string_view utf8) {
    return toUtf8(fromUtf8(utf8)) == utf8;
}

std::string toUtf8(std::string_view text) {
    // Code page 850 is ASCII below 0x80, as most names and paths are: those are copied whole.
    if (std::all_of(text.begin(), text.end(), [](char c) { return (unsigned char)c < 0x80; }))
        return std::string(text);
    std::string out;
    out.reserve(text.size() + text.size() / 4);
    for (unsigned char c : text)
        appendUtf8(out, toUnicode(c));
    return out;
}

// The unsigned parameter keeps the index within 0 to 255, also for bytes from 0x80 up where char
// is signed.
unsigned char toUpper(unsigned char c) {
    return kCase.upper[c];
}

unsigned char toLower(unsigned char c) {
    return kCase.lower[c];
}

bool isAlpha(unsigned char c) {
    return kCase.alpha[c];
}

// Replaces byte for byte, so the length and the positions within the text stay the same.
std::string upper(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = char(toUpper(static_cast<unsigned char>(c)));
    return out;
}

std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = char(toLower(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace host::cp850
