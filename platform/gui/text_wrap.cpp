/*
 * Cuts a text into paragraphs at each LF and, when wrapping, cuts each paragraph into pieces by
 * measuring ever longer prefixes. The resulting lines have strictly rising start positions, which
 * the two lookups rely on.
 */
#include "platform/gui/text_wrap.h"

#include <algorithm>

namespace host {

TextWrap::TextWrap(const std::string& text, bool wordWrap, int wrapWidth, const Measure& measure) {
    std::size_t at = 0;
    for (;;) {
        std::size_t brk = text.find('\n', at);
        std::size_t end = brk == std::string::npos ? text.size() : brk;
        std::size_t shownEnd = end > at && text[end - 1] == '\r' ? end - 1 : end;
        // One paragraph [at, shownEnd) splits into display lines.
        std::size_t from = at;
        // Runs at least once, so an empty paragraph still yields a line of length 0.
        do {
            std::size_t to = shownEnd;
            if (wordWrap && wrapWidth > 0 &&
                measure(std::string_view(text).substr(from, to - from)) > wrapWidth) {
                // At least one character is taken, however narrow the width, so the loop advances.
                std::size_t fit = from + 1;
                while (fit < shownEnd &&
                       measure(std::string_view(text).substr(from, fit + 1 - from)) <= wrapWidth)
                    ++fit;
                // With one pixel per character and width 4, "ab cd ef" has fit 4 and the blank at
                // offset 2, so the first line is "ab " and the next starts at position 4.
                std::size_t blank = text.rfind(' ', fit);
                to = blank != std::string::npos && blank >= from && blank < fit ? blank + 1 : fit;
            }
            lines_.push_back({int(from) + 1, int(to - from)});
            from = to;
        } while (from < shownEnd);
        if (brk == std::string::npos)
            break;
        // After a final line break comes an empty last line, where the caret can stand.
        at = brk + 1;
    }
}

int TextWrap::lineFromChar(int pos) const {
    int line = 1;
    for (std::size_t i = 0; i < lines_.size(); ++i)
        if (lines_[i].start <= pos)
            line = int(i) + 1;
    return line;
}

int TextWrap::charFromLine(int line) const {
    if (lines_.empty())
        return 1;
    line = std::clamp(line, 1, int(lines_.size()));
    return lines_[std::size_t(line - 1)].start;
}

}  // namespace host
