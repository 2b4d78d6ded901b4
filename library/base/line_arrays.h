#pragma once
// Whole text files as arrays of lines, and back.
//
// Failures with a named file are told to the user in the runtime's plain message box (messages 12,
// 14 and 15 of the message table, title message 13) and reported to the caller; a handle that is not
// open gives the same empty result without a box. Handles are those of the platform's file table:
// 0 and negative numbers are never open. GUI thread, or one caller at a time per file.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The lines of a file, each without its line end and trailing blanks; a line longer than any read
// window still comes as one line. Read from the file cFile, or, when cFile is empty, from the open
// handle nHandle onward from the line that holds its position (the handle stays open).
// *lSuccess becomes false when the named file is missing or cannot be opened, or the handle is not
// open; an empty file is a success.
std::vector<std::string> AFILEREAD(std::string_view cFile = {}, int nHandle = -1, bool* lSuccess = nullptr);

// Writes aLines[nFirst..nLast] (1-based; a missing or too large first index is 1, a missing or too
// large last index the last line, nothing when last < first). lAsIs false ends every text that does
// not end with a line feed with carriage return and line feed. Answers the bytes written, or -1.
//
// To the file cFile: the file's content is replaced as a whole (a new file beside it, renamed over
// it), so a failure midway leaves the old file as it was; then the answer is -1, after the message
// box. Through the open handle nHandle when cFile is empty: at the handle's position, which stays
// open; -1 when the handle is not open.
int64_t AFILEWRITE(std::string_view cFile, const std::vector<std::string>& aLines, bool lAsIs = true,
                   std::optional<int64_t> nFirst = {}, std::optional<int64_t> nLast = {}, int nHandle = -1);
