#pragma once
// The print job's PDF file: Qt's PDF writer at 254 dpi, so one device unit is 0.1 mm, with one
// painter kept open across pages.

#include <memory>
#include <string>

#include "platform/print/page_writer.h"

namespace host::qt {

// The PDF writer of print/ (installed by installBackends): the open file `fd`, whose pages measure
// `page` in 0.1 mm, titled `title`; nothing when it cannot be started.
std::unique_ptr<PageWriter> startPdfDocument(int fd, Size page, const std::string& title);

}  // namespace host::qt
