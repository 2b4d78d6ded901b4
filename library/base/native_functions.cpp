/*
 * Offers text search, word, field and capital-letter functions, colour packing and a few window
 * and keyboard queries to callers that pass host::Value arguments. Each text argument is first
 * turned into a view, cut at its first zero byte or whole, and each number into an integer; an
 * argument of the wrong type leads to a neutral result, not an error. Character positions are
 * 1-based on the way in and out, and the searches answer 0 when nothing is found. No state is
 * kept, and the views point into the arguments, so they must not outlive the call.
 */
#include "library/base/native_functions.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/core/numbers.h"
#include "platform/core/ui_hooks.h"

namespace {

// A text argument as native code sees it: up to its first zero byte.
std::optional<std::string_view> cText(const host::Value& v) {
    if (!v.isText())
        return std::nullopt;
    std::string_view s = v.text();
    // Without a zero byte find gives npos, and substr then takes the whole text.
    return s.substr(0, s.find('\0'));
}

// The whole text, zero bytes included, for the functions that use the full length.
std::optional<std::string_view> fullText(const host::Value& v) {
    if (!v.isText())
        return std::nullopt;
    return std::string_view(v.text());
}

int number(const host::Value& v) {
    return v.isNumber() ? host::truncToInt(v.number()) : 0;
}

// The host hands numbers to native code as 32-bit integers: the whole part, wrapped.
uint32_t int32Bits(const host::Value& v) {
    if (!v.isNumber() || !std::isfinite(v.number()))
        return 0;
    double whole = std::trunc(v.number());
    // fmod first brings the value below 2^32 in size, so the cast to int64_t is defined; the cast
    // to uint32_t then wraps negatives. 4294967297 gives 1, and -1 gives 4294967295.
    return uint32_t(int64_t(std::fmod(whole, 4294967296.0)));
}

std::string untilZero(std::string s) {
    // npos is the largest size_t, so min keeps the full size when there is no zero byte.
    s.resize(std::min(s.size(), s.find('\0')));
    return s;
}

bool matchesAt(std::string_view text, std::size_t at, std::string_view search) {
    // compare shortens the range at the end of the text, so a rest that is too short simply does
    // not match. The start must not lie beyond the text's size, or compare throws.
    return text.compare(at, search.size(), search) == 0;
}

bool isWordDelimiter(char c, std::string_view extra) {
    return c == ' ' || c == '\n' || c == '\t' || c == '\r' || extra.find(c) != std::string_view::npos;
}

struct Field {
    std::size_t start;
    std::size_t end;  // one past the content
};

// The field numbered n (0 and 1 are the first) between `open` and `close` characters; none for a
// negative number or a field the text does not have.
std::optional<Field> findField(std::string_view text, char open, char close, int n) {
    if (n < 0)
        return std::nullopt;
    std::size_t start = 0;
    // Skips n - 1 opening characters, so field 1 starts at the text's beginning. In "a,b,c" with
    // commas, field 2 runs from 2 to 3 and holds "b"; field 3 finds no closing comma and ends with
    // the text.
    for (int i = 1; i < n; ++i) {
        std::size_t at = text.find(open, start);
        if (at == std::string_view::npos)
            return std::nullopt;
        start = at + 1;
    }
    std::size_t end = text.find(close, start);
    return Field{start, end == std::string_view::npos ? text.size() : end};
}

std::string capitalised(std::string_view text, bool lowerTheRest) {
    std::string out(text);
    bool wordStart = true;
    for (char& c : out) {
        // Only ASCII letters change, whose two cases lie 32 apart, and only a blank starts a new
        // word. "new FILE-name" becomes "New File-name" with lowerTheRest and "New FILE-name"
        // without.
        if (wordStart && c >= 'a' && c <= 'z')
            c = char(c - 32);
        else if (!wordStart && lowerTheRest && c >= 'A' && c <= 'Z')
            c = char(c + 32);
        wordStart = c == ' ';
    }
    return out;
}

// 1-based position held to 1 .. length + 1; the kind of the character there (the end counts as a
// non-blank).
int clampPosition(std::string_view text, const host::Value& nPos) {
    return std::clamp(number(nPos), 1, int(text.size()) + 1);
}

bool blankAt(std::string_view text, int pos) {
    // The length test must come first, since clampPosition may give the position just behind the
    // last character.
    return pos <= int(text.size()) && text[std::size_t(pos - 1)] == ' ';
}

}  // namespace

host::Value _APIGETTEXTMETRICS(const host::Value& nHwnd) {
    host::ui_hooks::TextMetrics metrics = host::ui_hooks::textMetrics(number(nHwnd));
    host::Array items;
    for (int32_t field : metrics)
        items.emplace_back(int(field));
    return host::Value::array(std::move(items));
}

int _APIRGB(const host::Value& nRed, const host::Value& nGreen, const host::Value& nBlue) {
    // Red takes the lowest byte, green the next, blue the third. Each part is cut to 8 bits first
    // so that it cannot spill into its neighbour: 300 counts as 44. Red 255, green 128, blue 0
    // give 255 + 128 * 256 = 33023.
    return int((int32Bits(nRed) & 0xFF) | (int32Bits(nGreen) & 0xFF) << 8 | (int32Bits(nBlue) & 0xFF) << 16);
}

int _APIGETRVALUE(const host::Value& nColor) {
    return int(int32Bits(nColor) & 0xFF);
}
int _APIGETGVALUE(const host::Value& nColor) {
    // The shift binds tighter than the mask: 33023 >> 8 is 128, the green part.
    return int(int32Bits(nColor) >> 8 & 0xFF);
}
int _APIGETBVALUE(const host::Value& nColor) {
    return int(int32Bits(nColor) >> 16 & 0xFF);
}

int _GETSHIFTSTATE() {
    return host::ui_hooks::shiftDown() ? 1 : 0;
}
int _GETCTRLSTATE() {
    return host::ui_hooks::ctrlDown() ? 1 : 0;
}

int _CHRCOUNT(const host::Value& cChar, const host::Value& cText) {
    auto c = ::cText(cChar);
    auto text = ::cText(cText);
    if (!c || !text || c->empty())
        return 0;
    // Only the first character of cChar is counted; further ones are ignored.
    return int(std::count(text->begin(), text->end(), c->front()));
}

int _ATNEXT(const host::Value& cChar, const host::Value& cText, const host::Value& nCount) {
    auto c = ::cText(cChar);
    auto text = ::cText(cText);
    int n = number(nCount);
    if (!c || !text || c->empty() || n <= 0)
        return 0;
    for (std::size_t i = 0; i < text->size(); ++i)
        if ((*text)[i] == c->front() && --n == 0)
            return int(i + 1);
    return 0;
}

int _RATNEXT(const host::Value& cChar, const host::Value& cText, const host::Value& nCount) {
    auto c = ::cText(cChar);
    // Unlike _ATNEXT, characters behind a zero byte are searched too.
    auto text = fullText(cText);
    int n = number(nCount);
    if (!c || !text || c->empty() || n <= 0)
        return 0;
    // i stands one above the index, so the unsigned counter can stop at 0 without wrapping, and it
    // is already the 1-based answer, counted from the start of the text.
    for (std::size_t i = text->size(); i > 0; --i)
        if ((*text)[i - 1] == c->front() && --n == 0)
            return int(i);
    return 0;
}

int _STRATNEXT(const host::Value& cSearch, const host::Value& cText, const host::Value& nCount) {
    auto search = ::cText(cSearch);
    auto text = ::cText(cText);
    int n = number(nCount);
    if (!search || !text || search->empty() || n <= 0)
        return 0;
    // Adding to i avoids a subtraction that would wrap when the search text is longer than the
    // text. i moves by one even after a hit, so overlapping hits count: the third "aa" in "aaaa"
    // is at 3.
    for (std::size_t i = 0; i + search->size() <= text->size(); ++i)
        if (matchesAt(*text, i, *search) && --n == 0)
            return int(i + 1);
    return 0;
}

int _STRATX(const host::Value& cSearch, const host::Value& cText, const host::Value& nSkip) {
    auto search = ::cText(cSearch);
    auto text = ::cText(cText);
    int skip = number(nSkip);
    if (!search || !text || search->empty() || skip < 0 || skip >= int(text->size()))
        return 0;
    std::size_t at = text->find(*search, std::size_t(skip));
    // The answer counts from the start of the text, not from the skipped part: "a" in "banana"
    // with skip 2 gives 4.
    return at == std::string_view::npos ? 0 : int(at + 1);
}

int _WORDATNEXT(const host::Value& cWord, const host::Value& cText, const host::Value& nCount,
                const host::Value& cDelimiters) {
    auto word = ::cText(cWord);
    auto text = ::cText(cText);
    // A delimiter argument that is no text leaves just the four built-in delimiters.
    std::string_view extra = ::cText(cDelimiters).value_or(std::string_view());
    int n = number(nCount);
    if (!word || !text || word->empty() || n <= 0)
        return 0;
    for (std::size_t i = 0; i + word->size() <= text->size(); ++i) {
        // Both ends of the text count as delimiters. In "cat concat cat" the end of "concat" does
        // not count as the word "cat", so the second hit is at 12.
        bool startsWord = i == 0 || isWordDelimiter((*text)[i - 1], extra);
        std::size_t after = i + word->size();
        bool endsWord = after == text->size() || isWordDelimiter((*text)[after], extra);
        if (startsWord && endsWord && matchesAt(*text, i, *word) && --n == 0)
            return int(i + 1);
    }
    return 0;
}

int _STRCOUNT(const host::Value& cSearch, const host::Value& cText) {
    auto search = ::cText(cSearch);
    auto text = ::cText(cText);
    if (!search || !text || search->empty())
        return 0;
    int count = 0;
    for (std::size_t i = 0; i + search->size() <= text->size(); ++i)
        if (matchesAt(*text, i, *search))
            ++count;
    return count;
}

std::string _CHRSWAP(const host::Value& cText, const host::Value& cSearch, const host::Value& cReplace) {
    auto text = ::cText(cText);
    if (!text)
        return {};
    auto search = ::cText(cSearch);
    if (!search || search->empty())
        return std::string(*text);
    // A replacement that is no text becomes empty, so the matches are removed.
    std::string_view replacement = ::cText(cReplace).value_or(std::string_view());
    std::string out;
    for (std::size_t i = 0; i < text->size();) {
        if (matchesAt(*text, i, *search)) {
            out += replacement;
            // Jumps over the whole match, so hits cannot overlap and inserted text is not searched
            // again: replacing "aa" by "b" in "aaa" gives "ba".
            i += search->size();
        } else {
            out += (*text)[i++];
        }
    }
    return out;
}

std::string _STREXTRACT(const host::Value& cText, const host::Value& cDelimiter, const host::Value& nField) {
    auto text = ::cText(cText);
    if (!text)
        return {};
    auto delimiter = ::cText(cDelimiter);
    if (!delimiter)
        return std::string(*text);
    int n = number(nField);
    if (delimiter->empty())
        return n <= 1 && n >= 0 ? std::string(*text) : std::string();
    // Just the first delimiter character is used, both to open and to close a field, whereas
    // _STRSWAP also takes a second one.
    auto field = findField(*text, delimiter->front(), delimiter->front(), n);
    return field ? std::string(text->substr(field->start, field->end - field->start)) : std::string();
}

std::string _STRSWAP(const host::Value& cText, const host::Value& cDelimiter, const host::Value& nField,
                     const host::Value& cNew) {
    auto text = ::cText(cText);
    if (!text)
        return {};
    auto delimiter = ::cText(cDelimiter);
    auto replacement = ::cText(cNew);
    if (!delimiter || !replacement)
        return std::string(*text);
    int n = number(nField);
    if (delimiter->empty())
        return n <= 1 && n >= 0 ? std::string(*replacement) : std::string(*text);
    char open = delimiter->front();
    // With two delimiter characters the first opens and the second closes a field; both stay in
    // the text. "a(b)c" with "()", field 2 and "x" gives "a(x)c".
    char close = delimiter->size() > 1 ? (*delimiter)[1] : open;
    auto field = findField(*text, open, close, n);
    if (!field)
        return std::string(*text);
    return std::string(text->substr(0, field->start)) + std::string(*replacement) +
           std::string(text->substr(field->end));
}

std::string _CHARPOS(const host::Value& cText, const host::Value& nPos) {
    auto text = fullText(cText);
    int pos = number(nPos);
    if (!text || pos < 1 || pos > int(text->size()))
        return {};
    // The result leaves as a zero-terminated text: a zero byte gives "".
    return untilZero(std::string(1, (*text)[std::size_t(pos - 1)]));
}

std::string _CAPFIRST(const host::Value& cText) {
    auto text = ::cText(cText);
    return text ? capitalised(*text, true) : std::string();
}

std::string _CAPITALIZE(const host::Value& cText) {
    auto text = ::cText(cText);
    return text ? capitalised(*text, false) : std::string();
}

int _GETWORDSTART(const host::Value& cText, const host::Value& nPos) {
    auto text = ::cText(cText);
    if (!text)
        return 0;
    int pos = clampPosition(*text, nPos);
    bool blank = blankAt(*text, pos);
    // Walks left through the run of blanks or non-blanks that holds the position. In "ab  cd",
    // position 4 gives 3, and position 7, behind the end, counts as non-blank and gives 5.
    while (pos > 1 && blankAt(*text, pos - 1) == blank)
        --pos;
    return pos;
}

int _GETWORDEND(const host::Value& cText, const host::Value& nPos) {
    auto text = ::cText(cText);
    if (!text)
        return 0;
    int pos = clampPosition(*text, nPos);
    bool blank = blankAt(*text, pos);
    int last = int(text->size());
    // The answer is one past the run: in "ab  cd", position 1 gives 3 and position 5 gives 7. The
    // length test is needed because blankAt answers false behind the end, so a run of non-blanks
    // would otherwise not stop there.
    while (pos <= last && blankAt(*text, pos) == blank)
        ++pos;
    return pos;
}
