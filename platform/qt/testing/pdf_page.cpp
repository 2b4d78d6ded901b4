/*
 * Sets up a borderless A4 PDF at 254 dots per inch, lets the callback draw on it through a PS, and
 * closes it.
 */
#include "platform/qt/testing/pdf_page.h"

#include <QPageSize>
#include <QPdfWriter>

#include "platform/gfx/ps.h"
#include "platform/qt/application.h"
#include "platform/qt/painter_canvas.h"

namespace host::qt {

bool writePdfPage(const std::string& path, const std::function<void(PS&)>& draw) {
    ensureApplication();
    // Declared before the painter so that it is destroyed after it, as a QPainter needs its device
    // while active.
    QPdfWriter writer(QString::fromStdString(path));
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setResolution(254);  // one device unit = 0.1 mm
    QPainter painter;
    if (!painter.begin(&writer))
        return false;
    auto canvas = std::make_shared<PainterCanvas>(painter, Size{2100, 2970});
    auto ps = make<PS>(std::make_shared<CanvasDevice>(canvas, PageUnits::tenthMillimetre));
    draw(*ps);
    return painter.end();
}

}  // namespace host::qt
