// The status line's word on a printout's file: the name whole, the folder shortened from the left
// to what the field holds, at a folder's edge where one fits.

#include <gtest/gtest.h>

#include "platform/core/cp850.h"
#include "program/output/printed_message.h"

namespace {

TEST(PrintedMessage, TheFolderLosesItsStartToFitAndTheNameStaysWhole) {
    const std::string file = "/home/einkauf/Dokumente/Ausdrucke 2026/Preisvergleich M-4711.pdf";
    const std::string start = "Gedruckt: Preisvergleich M-4711.pdf im Ordner ";
    struct Case {
        std::size_t room;  // characters the field holds
        std::string shown;
    };
    const Case cases[] = {
        {200, start + "/home/einkauf/Dokumente/Ausdrucke 2026"},
        {start.size() + 38, start + "/home/einkauf/Dokumente/Ausdrucke 2026"},
        {start.size() + 37, start + ".../einkauf/Dokumente/Ausdrucke 2026"},
        {start.size() + 30, start + ".../Dokumente/Ausdrucke 2026"},
        {start.size() + 20, start + ".../Ausdrucke 2026"},
        {start.size() + 17, start + "...Ausdrucke 2026"},
        {start.size() + 8, start + "... 2026"},
        {start.size() + 2, start + "..."},
        {10, start + "..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.room);
        std::string shown = host::cp850::toUtf8(vorovoz::output::printedMessage(
            file, [&](const std::string& line) { return line.size() <= c.room; }));
        EXPECT_EQ(shown, c.shown);
    }
}

TEST(PrintedMessage, NamesOutsideAsciiAreShownInTheProgramsCodePage) {
    std::string shown = vorovoz::output::printedMessage("/home/jürgen/Bücher/Übersicht.pdf",
                                                        [](const std::string&) { return true; });
    EXPECT_EQ(host::cp850::toUtf8(shown), "Gedruckt: Übersicht.pdf im Ordner /home/jürgen/Bücher");
}

}  // namespace
