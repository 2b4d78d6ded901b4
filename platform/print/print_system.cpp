/*
 * Runs lpstat and lp and turns their output and exit codes into printer names or an error text.
 * The list and the default rest on the same filtered query, so they follow the same rules. Nothing
 * is cached; each call starts the programs anew.
 */
#include "platform/print/print_system.h"

#include <algorithm>
#include <sstream>

#include "platform/core/cp850.h"
#include "platform/core/text.h"
#include "platform/sys/program_run.h"

namespace host {

namespace {

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        line = text::trim(line);
        if (!line.empty())
            out.push_back(line);
    }
    return out;
}

std::vector<std::string> systemPrinters() {
    ProgramResult r = runProgram({"lpstat", "-e"});
    if (r.exitCode != 0)
        return {};
    std::vector<std::string> names;
    // A queue itself called "PDF" is dropped, since that name stands for the file printer; a
    // repeated name keeps its first place.
    for (auto& name : lines(r.output))
        if (name != kPdfPrinter && std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(name);
    return names;
}

}  // namespace

std::vector<std::string> printerList() {
    std::vector<std::string> names = systemPrinters();
    names.push_back(kPdfPrinter);
    return names;
}

std::string defaultPrinterName() {
    ProgramResult r = runProgram({"lpstat", "-d"});
    if (r.exitCode == 0) {
        // "system default destination: NAME"; anything else ("no system default destination")
        // names none.
        for (auto& line : lines(r.output)) {
            auto colon = line.find(':');
            if (colon == std::string::npos || line.find("default destination") == std::string::npos)
                continue;
            std::string name = text::trim(line.substr(colon + 1));
            // Asks lpstat a second time, so that a default it does not list falls through to
            // "PDF".
            auto listed = systemPrinters();
            if (std::find(listed.begin(), listed.end(), name) != listed.end())
                return name;
        }
    }
    return kPdfPrinter;
}

bool submitToPrinter(const std::string& printer, const std::string& pdfPath, const std::string& title,
                     std::string& error) {
    // "--" keeps a path that begins with a dash from being read as an option.
    ProgramResult r = runProgram({"lp", "-d", printer, "-t", cp850::toUtf8(title), "--", pdfPath});
    if (r.exitCode == 0)
        return true;
    // A negative code means lp never ran, so there is no output to quote.
    if (r.exitCode < 0)
        error = "Das Druckprogramm lp kann nicht gestartet werden.";
    else
        error = cp850::fromUtf8(text::trim(r.errors.empty() ? r.output : r.errors));
    return false;
}

}  // namespace host
