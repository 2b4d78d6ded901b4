#pragma once
// A document of pages being written to a PDF file: the print job draws each page on a canvas in
// 0.1 mm (y up) and the writer turns the pages into the file. How the file is made is installed
// at start by the display's layer (platform/qt, with Qt's PDF writer); nothing else in the
// platform knows it, and without it no document can be started.
//
// GUI thread, host lock held (text is measured and drawn through Qt).

#include <memory>
#include <string>

#include "platform/gfx/canvas.h"
#include "platform/gfx/geometry.h"

namespace host {

class PageWriter {
public:
    virtual ~PageWriter() = default;
    // The page being drawn; valid until finish() or the writer's end.
    virtual Canvas& canvas() = 0;
    // Closes the page and starts the next one; false when the writer failed.
    virtual bool newPage() = 0;
    // Completes the file; false when any part of it could not be written (a full disk, a file
    // size limit), so that a printout cut short is never taken for a finished one.
    virtual bool finish() = 0;
};

// Starts a PDF file on the open, empty file `fd` whose pages measure `page` in 0.1 mm, titled
// `title` (code page 850). The writer writes through the descriptor only, never by a name, so the
// file written is the one the caller made; it does not close it. Nothing when the file cannot be
// started.
using PdfFileStarter = std::unique_ptr<PageWriter> (*)(int fd, Size page, const std::string& title);

// Installs how PDF files are made; null removes it. Safe from any thread.
void installPdfWriter(PdfFileStarter start);
// Whether one is installed.
bool hasPdfWriter();
// Starts a PDF file through the installed writer; nothing when the file cannot be started or no
// writer is installed.
std::unique_ptr<PageWriter> startPdfFile(int fd, Size page, const std::string& title);

}  // namespace host
