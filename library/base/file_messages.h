#pragma once
// The boxes that tell the user a named file could not be found, opened or created (messages 12, 14
// and 15 of the message table, title message 13), with the reason where the refusal was the
// program's own. GUI thread, or one caller at a time.

#include <string>
#include <string_view>

// Why a file was refused, in the current language, where the system's error alone would not tell
// the user: a link not followed (ELOOP), a link whose way another could change (ENOLINK), a file with
// a second name (EMLINK), a file marked as a program (ENOEXEC), a file holding control characters no
// settings file holds (EILSEQ), a file another may have laid in its folder (kLaidByAnother), a new file
// taken away before it took its place (kTakenAway); "" for any other code.
std::string fileRefusalReason(int osCode);

// Shows message, " <", the name and ">", and the reason on a line of its own when there is one.
void tellFileFailure(int message, std::string_view name, std::string_view reason = {});
