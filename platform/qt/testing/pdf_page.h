#pragma once
// A one-page PDF file drawn through a presentation space, as a printer page is drawn.

#include <functional>
#include <string>

namespace host {
class PS;
}

namespace host::qt {

// Writes an A4 page, no margins, to `path`: `draw` paints it on a PS in 0.1 mm (2100 x 2970,
// y up). The PS lives only during the call. Answers false when the file could not be written.
// REQUIRES: the thread that runs the GUI (fonts are measured there).
bool writePdfPage(const std::string& path, const std::function<void(PS&)>& draw);

}  // namespace host::qt
