#pragma once
// A document of pages being written to a PDF file: the print job draws each page on a canvas in
// 0.1 mm (y up) and the writer turns the pages into the file. The Qt layer implements it with its
// PDF writer; nothing else in the platform knows how the file is made.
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
    // Completes the file; false when it could not be written completely.
    virtual bool finish() = 0;
};

// Starts a PDF file at `path` (created or truncated) whose pages measure `page` in 0.1 mm, titled
// `title` (code page 850). Nothing when the file cannot be started. Implemented by platform/qt.
std::unique_ptr<PageWriter> startPdfFile(const std::string& path, Size page, const std::string& title);

}  // namespace host
