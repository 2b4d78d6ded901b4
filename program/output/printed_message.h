#pragma once
// The status bar's word on where a printout went.

#include <functional>
#include <string>

namespace vorovoz::output {

// "Gedruckt: <name> im Ordner <folder>" (code page 850) for the file a printout was written to
// (a path in the file system's UTF-8). The file's name stays whole. When the line does not fit
// (`fits` answers false for it), the folder loses leading folders, then leading characters, shown
// as "...": its end, the folders nearest the file, is what tells the user where to look.
std::string printedMessage(const std::string& file, const std::function<bool(const std::string&)>& fits);

// Whether a message shows whole in the application's status bar as it stands now; true when
// there is no status bar to measure.
bool fitsStatusLine(const std::string& message);

}  // namespace vorovoz::output
