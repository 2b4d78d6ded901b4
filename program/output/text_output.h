#pragma once
// The outputs as text: the list text of a list option dialog's choice, and its delivery to the
// clipboard or, through a private file, to the editor.
//
// GUI thread.

#include <optional>
#include <string>
#include <vector>

#include "platform/core/value.h"
#include "program/output/output_choice.h"

namespace vorovoz::output {

// "QUORVANT V. 1.1", an empty line, the date line, an empty line: the head of every text.
std::string textHeader(const std::string& headerText);

// The whole list text (code page 850, CR LF lines) of the choice, built within the list frame (the
// buttons blocked meanwhile and enabled again, the work area frozen, the progress shown). Nothing
// when the body could not run because a table could not be opened (the user has been told).
std::optional<std::string> listText(const OutputChoice& choice, const std::vector<host::ObjectRef>& buttons);

// Writes the text as UTF-8 into the user's own list file, LISTE.TXT in the program's folder of the
// user's cache folder ($XDG_CACHE_HOME, else ~/.cache), readable by the user alone and synced; a
// folder of that name the user does not own is not used (`error` says whose it is). Each
// output replaces the one before whole (a link of that name is replaced, not followed), so nothing
// piles up. Answers its absolute name; "" with `error` set when it could not be written completely
// (the list of the time before stays then).
std::string writeListFile(const std::string& cp850Text, std::string& error);

// Puts the text on the clipboard and says so on the status bar: `what` (code page 850, "Liste",
// say) and how many lines it has. A clipboard not to be had is shown in an error box; answers
// whether the text was copied.
bool copyToClipboard(const std::string& cp850Text, const std::string& what);

// Destination "C": the text on the clipboard (copyToClipboard). Anything else: the text in the list file,
// handed by its absolute name, as the file system gives it, to the editor when one is configured (a bare name
// is looked for in PATH). Without an editor a message tells the user where the list is; an editor not found
// or not started is named in an error box with the reason and the list's place. A failure to write is shown
// in an error box, and the editor is not started then.
void deliverText(const std::string& cp850Text, const std::string& destination, const std::string& editor);

}  // namespace vorovoz::output
