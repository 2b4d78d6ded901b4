#pragma once
// The print system of the machine (CUPS, through its command-line programs) and the one printer the
// platform adds: "PDF", which writes a file. Programs are started with an argument vector, never
// through a shell, and waited for.
//
// GUI thread (the calls block while lpstat or lp runs).

#include <string>
#include <vector>

namespace host {

// The name of the printer that writes a PDF file.
inline constexpr const char* kPdfPrinter = "PDF";

// The print system's printers in the order lpstat lists them, then "PDF". A print system that is
// missing or not running lists none of its own.
std::vector<std::string> printerList();

// The print system's default printer when it names one that it lists, else "PDF".
std::string defaultPrinterName();

// Hands a finished PDF file to a printer of the print system (lp -d printer -t title -- file) and
// waits for lp to accept it. `title` is code page 850. On failure answers false and puts lp's
// reason, or that lp could not be started, into `error` (code page 850).
bool submitToPrinter(const std::string& printer, const std::string& pdfPath, const std::string& title,
                     std::string& error);

}  // namespace host
