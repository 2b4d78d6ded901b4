#pragma once
// The line layout of a multi-line entry: where its text breaks into display lines. Lines end at
// CR LF (or a lone LF); with word wrap on, a line that is wider than the width breaks after the
// last blank that still fits, or inside a word that alone is too wide. The same text, width and
// measure always give the same lines, so tests need no display.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

class TextWrap {
public:
    // Width of a piece of text in pixels.
    using Measure = std::function<int(std::string_view)>;

    struct Line {
        int start = 1;   // 1-based position of its first character
        int length = 0;  // characters shown, without the line break
    };

    // wrapWidth <= 0 or wordWrap false: lines end only at line breaks.
    TextWrap(const std::string& text, bool wordWrap, int wrapWidth, const Measure& measure);

    const std::vector<Line>& lines() const { return lines_; }
    // lineFromChar: the 1-based line that holds the 1-based position (the end of the text is on
    // the last line).
    int lineFromChar(int pos) const;
    // charFromLine: the 1-based position of the line's first character; lines beyond the last give
    // the last line's.
    int charFromLine(int line) const;

private:
    std::vector<Line> lines_;
};

}  // namespace host
