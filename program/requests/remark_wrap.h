#pragma once
// The remark of a request is stored as hard lines: every line the entry shows (its soft line breaks
// included) ends with CR LF, so that printouts and other stations show the same lines.

#include <functional>
#include <string>

namespace vorovoz {

// The display lines of a text as its entry shows them: 1-based line of a 1-based position, and
// the first position of a 1-based line.
struct LineModel {
    std::function<int(int)> lineFromChar;
    std::function<int(int)> charFromLine;
};

// The text without trailing blanks, each of its display lines ended by one CR LF (a line that
// ends with CR LF already gets no second one). An empty remark stays empty.
std::string hardWrap(const std::string& text, const LineModel& lines);

// The display line that holds the last character of the text without trailing blanks.
int remarkLineCount(const std::string& text, const LineModel& lines);

}  // namespace vorovoz
