// The program vorovoz: requests for quotation, offers and price comparison.

#include <cstdlib>
#include <cstring>
#include <iostream>

#include "program/shell/host_start.h"

namespace {

const char kUsage[] =
    "Usage: vorovoz [--help]\n"
    "\n"
    "Requests for quotation, offers and price comparison for a buying department.\n"
    "Run it in the directory that holds VOROVOZ.INI; its [DATA] DBF entry names the data\n"
    "directory (default: ./data below the current directory, as ./run.sh makes it), which\n"
    "must exist.\n"
    "\n"
    "Printing to the printer \"PDF\" writes each printout to a new file of its own in your\n"
    "documents folder (XDG_DOCUMENTS_DIR, else ~/Dokumente), named by what it is and when,\n"
    "for example \"Preisvergleich Material M-4711 2026-12-13 09-15-02.pdf\"; the status bar\n"
    "names the file.\n";

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::cout << kUsage;
            return 0;
        }
        std::cerr << "vorovoz: unknown option '" << argv[i] << "'\n" << kUsage;
        return 2;
    }
    // Without a window system the program would run where nobody sees it; QT_QPA_PLATFORM names
    // one explicitly (offscreen for measurements).
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("QT_QPA_PLATFORM")) {
        std::cerr << "vorovoz: no display: DISPLAY is not set\n";
        return 1;
    }
    return vorovoz::runHost();
}
