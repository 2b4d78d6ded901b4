/*
 * Reads a text file into a vector of lines and writes a range of such a vector back. Both
 * directions choose their target alike: a name that is not blank wins, and the handle counts only
 * without one. Reading goes line by line through vkFile; writing to a name hands over one joined
 * string, writing to a handle sends text after text. Failures with a name show a box, those with a
 * handle do not.
 */
#include "library/base/line_arrays.h"

#include <algorithm>

#include "library/base/file_messages.h"
#include "library/base/vkFile.h"
#include "platform/core/text.h"
#include "platform/sys/files.h"

namespace {

// Empty and all-blank names both give npos, so a name padded with blanks only also leads to the
// handle.
bool isBlank(std::string_view name) {
    return name.find_first_not_of(' ') == std::string_view::npos;
}

bool isOpenHandle(int handle) {
    // Moving by 0 from the current position leaves the handle where it stands, so the seek serves
    // purely as a probe.
    return handle > 0 && host::files::seek(handle, 0, host::files::kFromCurrent) >= 0;
}

std::vector<std::string> readLines(vkFile& file) {
    std::vector<std::string> lines;
    while (!file.Eof())
        lines.push_back(host::text::trimRight(file.ReadLine()));
    return lines;
}

}  // namespace

std::vector<std::string> AFILEREAD(std::string_view cFile, int nHandle, bool* lSuccess) {
    // Stands in when the caller passes no flag, so the code below can set success without testing
    // the pointer.
    bool ignored;
    bool& success = lSuccess ? *lSuccess : ignored;
    success = true;
    if (!isBlank(cFile)) {
        if (!host::files::exists(cFile)) {
            tellFileFailure(12, cFile);
            success = false;
            return {};
        }
        vkFile file;
        file.Open(cFile, 0);
        if (file.Error() != 0) {
            tellFileFailure(14, cFile);
            success = false;
            return {};
        }
        auto lines = readLines(file);
        file.Close();
        return lines;
    }
    if (nHandle < 0)
        return {};
    if (!isOpenHandle(nHandle)) {
        success = false;
        return {};
    }
    vkFile file;
    file.Handle(nHandle);
    return readLines(file);
}

int64_t AFILEWRITE(std::string_view cFile, const std::vector<std::string>& aLines, bool lAsIs,
                   std::optional<int64_t> nFirst, std::optional<int64_t> nLast, int nHandle) {
    const int64_t count = int64_t(aLines.size());
    // With 5 lines, a first index of 7 or -2 becomes 1 and a last index of 9 becomes 5. A last
    // index of 0 stays 0, so the loop takes no line.
    int64_t first = nFirst && *nFirst <= count ? std::max<int64_t>(*nFirst, 1) : 1;
    int64_t last = nLast && *nLast <= count ? *nLast : count;

    std::vector<std::string> texts;
    for (int64_t i = first; i <= last; ++i) {
        std::string text = aLines[size_t(i - 1)];
        if (!lAsIs && (text.empty() || text.back() != '\n'))
            text += "\r\n";
        texts.push_back(std::move(text));
    }

    if (!isBlank(cFile)) {
        std::string content;
        for (const auto& text : texts)
            content += text;
        if (!host::files::writeWhole(cFile, content)) {
            tellFileFailure(15, cFile, fileRefusalReason(host::files::lastError()));
            return -1;
        }
        return int64_t(content.size());
    }
    if (!isOpenHandle(nHandle))
        return -1;
    // The texts go where the caller's handle stands, never over bytes before it.
    const int64_t position = host::files::seek(nHandle, 0, host::files::kFromCurrent);
    vkFile file;
    file.Handle(nHandle);
    file.Goto(position);
    int64_t written = 0;
    for (const auto& text : texts)
        written += file.Write(text);
    return written;
}
