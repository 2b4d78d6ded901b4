#pragma once
// The runtime's printer object: a printer by device name with its settings, its paper size, a
// presentation space on its pages, and the document calls. Pages are drawn in 0.1 mm, y up from
// the paper's lower-left corner, and written to a PDF file through the Qt layer. The printer
// "PDF" keeps that file at its output file, or, when none is set, as a new file of its own in the
// user's documents folder; any other printer gets it through lp when the document ends, and the
// file is removed.
//
// Nothing half-written is left behind: a PDF file appears at its output file only complete (it is
// written beside it under a unique name and renamed over it), and a document that ends by
// abortDoc, by a failure or by the object's end leaves no file. A write that fails (a full disk)
// fails the document and the earlier file stays. The file beside it is made exclusively and written
// through its descriptor alone, and what is put in place is the file of that descriptor
// (files::placeOpenFile): in a folder where others may remove names, a link or file laid at its name
// is neither written nor placed.
//
// GUI thread, host lock held.

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/object.h"
#include "platform/print/paper.h"
#include "platform/print/print_system.h"

namespace host {

class PS;
class PageWriter;

struct PrinterSettings {
    Paper paper = Paper::a4;
    Orientation orientation = Orientation::portrait;
    // Where the printer "PDF" writes; "" means defaultPdfFile(). Other printers ignore it.
    std::string outputFile;
    friend bool operator==(const PrinterSettings&, const PrinterSettings&) = default;
};

// The file the printer "PDF" writes when its settings name none, as set by setDefaultPdfFile. When
// that is "" too (as it starts), every document gets a new file in the user's documents folder
// (dirs::documents(), made when missing), named by the document's title and the time it was
// started: "Preisvergleich 2026-12-13 09-15-02.pdf", with " (2)" and on before ".pdf" when that name
// is taken. An existing file is never replaced then.
std::string defaultPdfFile();
void setDefaultPdfFile(std::string path);

class Printer : public Object {
public:
    // The printer of that device name; "" is the default printer (defaultPrinterName()).
    explicit Printer(std::string devName = {});
    ~Printer() override;
    Printer(const Printer&) = delete;
    Printer& operator=(const Printer&) = delete;

    const Class& classObject() const override;

    const std::string& devName() const { return devName_; }
    bool isPdf() const { return devName_ == kPdfPrinter; }

    const PrinterSettings& settings() const { return settings_; }
    // Takes effect for the next document; refused (false) while a document is open.
    bool setSettings(const PrinterSettings& settings);

    // Our own modal setup dialog (paper, orientation, and the output file of "PDF"). OK keeps the
    // choices in this object for later documents; cancel, Esc or closing keeps the settings, and so
    // does OK while a document is open. Answers whether the choices were kept. Implemented with the
    // dialog, in printer_setup_window.cpp.
    bool setupDialog();

    // Paper width, height, printable left, bottom, right and top, in 0.1 mm (paper.h).
    std::array<int, 6> paperSize() const { return host::paperSize(settings_.paper, settings_.orientation); }

    // A presentation space on this printer's pages (0.1 mm, size of the paper). It draws nothing
    // while no document is open.
    std::shared_ptr<PS> presentationSpace();

    // Starts a document on its first page; false when it cannot be started (lastError tells why).
    bool startDoc(const std::string& title = {});
    // Ends the page and starts the next; false when no document is open or writing failed, and
    // the document is then abandoned.
    bool newPage();
    // Completes the document: the PDF file in place, or handed to the print system. False, with
    // lastError, when that failed; no file is left then.
    bool endDoc();
    // Abandons an open document; no output.
    void abortDoc();
    bool printing() const { return writer_ != nullptr; }

    // Why the last document call failed (code page 850); "" after a success.
    const std::string& lastError() const { return error_; }
    // Where the last document that ended well went: the PDF file, or the printer's name.
    const std::string& lastOutput() const { return output_; }

private:
    class PageDevice;

    std::string targetFile() const;
    // The name of a new document's own file: its title and the start time, without ".pdf".
    std::string ownFileStem() const;
    // Links the finished file (its descriptor's) under the first free name of ownFileStem; false
    // with files::lastError set.
    bool placeOwnFile();
    bool fail(std::string reason);

    std::string devName_;
    PrinterSettings settings_;
    std::shared_ptr<PageDevice> device_;
    std::unique_ptr<PageWriter> writer_;
    std::string title_;
    std::string tempFile_;   // the file being written while a document is open
    int tempFd_ = -1;        // and its descriptor, through which alone it is written
    std::string ownFolder_;  // for a document with a file of its own: the folder it goes to
    std::string started_;    // the time the open document was started, as its file name gives it
    std::string error_;
    std::string output_;
};

namespace detail {

// Test hook: called when a finished printout to a file was last found under the name it was
// written under, before it takes its place, with that name; empty: none. Tests set it and reset it
// around a case.
void setPrintoutPlacingHook(std::function<void(const std::string& written)> hook);

}  // namespace detail

}  // namespace host
