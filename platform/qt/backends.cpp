/*
 * Hands Qt's services to the lower areas; clipboard and PDF writer go in as functions, so neither
 * is made before it is called for.
 */
#include "platform/qt/backends.h"

#include "platform/gfx/text_measure.h"
#include "platform/gui/clipboard.h"
#include "platform/print/page_writer.h"
#include "platform/qt/clipboard_qt.h"
#include "platform/qt/font_mapping.h"
#include "platform/qt/pdf_document.h"

namespace host::qt {

void installBackends() {
    installTextMeasure(&screenTextMeasure());
    installSystemClipboard(&makeClipboard);
    installPdfWriter(&startPdfDocument);
}

}  // namespace host::qt
