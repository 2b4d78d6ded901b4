/*
 * Draws the canvas's lines, rectangles, texts and images through a QPainter, turning cells counted
 * from the lower-left corner into Qt's coordinates, which count down from the top. Each public
 * drawing call goes through paint(), which limits it to the page and the clip and restores the
 * painter afterwards. Lines run between the middles of cells, by centre(), while fills and images
 * cover whole cells, by cells(). Text is measured and drawn with the same point-sized font, so a
 * background fits its text.
 */
#include "platform/qt/painter_canvas.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPaintDevice>
#include <cmath>

#include "platform/qt/font_mapping.h"

namespace host::qt {

namespace {

QColor qcolor(Rgb c) {
    return QColor(c.r, c.g, c.b);
}

Qt::PenStyle penStyle(LineType type) {
    switch (type) {
        case LineType::dot:
        case LineType::alternate:
            return Qt::DotLine;
        case LineType::shortDash:
        case LineType::longDash:
            return Qt::DashLine;
        case LineType::dashDot:
            return Qt::DashDotLine;
        case LineType::doubleDot:
        case LineType::dashDoubleDot:
            return Qt::DashDotDotLine;
        case LineType::invisible:
            return Qt::NoPen;
        case LineType::solid:
            return Qt::SolidLine;
    }
    return Qt::SolidLine;
}

}  // namespace

PainterCanvas::PainterCanvas(QPainter& painter, Size size) : painter_(painter), size_(size) {}

// At 254 dpi a point is 254 / 72, about 3.53 units.
double PainterCanvas::unitsPerPoint() const {
    return painter_.device()->logicalDpiY() / 72.0;
}

template <class Draw>
void PainterCanvas::paint(Draw draw) {
    changed();
    // Rect corners are inclusive, hence the - 1: a page 100 wide has columns 0 to 99.
    Rect all{0, 0, size_.width - 1, size_.height - 1};
    Rect r = clip_ ? all.intersected(*clip_) : all;
    if (r.isEmpty())
        return;
    // The painter is the caller's: leave its pen, font and clip as they were.
    painter_.save();
    painter_.setClipRect(cells(r));
    draw();
    painter_.restore();
}

// On a page 100 high, cell (0, 0) has its centre at (0.5, 99.5).
QPointF PainterCanvas::centre(Point p) const {
    return {p.x + 0.5, size_.height - p.y - 0.5};
}

// The top edge comes from y2, the upper row: on a page 100 high, rows 0 to 9 start at 90 and end
// at 100.
QRectF PainterCanvas::cells(const Rect& r) const {
    return QRectF(r.x1, size_.height - 1 - r.y2, r.width(), r.height());
}

void PainterCanvas::strokeLine(Point from, Point to, const Pen& pen) {
    // A square cap of the pen's width covers both end cells, as the raster canvas sets both ends.
    QPen qpen(qcolor(pen.color), std::max(1, pen.width), penStyle(pen.type), Qt::SquareCap);
    painter_.setPen(qpen);
    if (from == to)
        painter_.drawPoint(centre(from));
    else
        painter_.drawLine(centre(from), centre(to));
}

void PainterCanvas::drawLine(Point from, Point to, const Pen& pen) {
    paint([&] { strokeLine(from, to, pen); });
}

void PainterCanvas::drawRect(const Rect& r, const Pen& pen) {
    if (r.isEmpty())
        return;
    // Each edge is a line of its own, so a dash pattern starts afresh at every corner.
    paint([&] {
        strokeLine({r.x1, r.y1}, {r.x2, r.y1}, pen);
        strokeLine({r.x2, r.y1}, {r.x2, r.y2}, pen);
        strokeLine({r.x2, r.y2}, {r.x1, r.y2}, pen);
        strokeLine({r.x1, r.y2}, {r.x1, r.y1}, pen);
    });
}

void PainterCanvas::fillRect(const Rect& rect, Rgb color) {
    if (!rect.isEmpty())
        paint([&] { painter_.fillRect(cells(rect), qcolor(color)); });
}

void PainterCanvas::drawText(Point baselineStart, const Font& font, std::string_view cp850Text, Rgb color,
                             std::optional<Rgb> background) {
    if (cp850Text.empty())
        return;
    paint([&] {
        if (background) {
            TextExtent e = measureText(font, cp850Text);
            painter_.fillRect(cells({baselineStart.x, baselineStart.y - e.descent,
                                     baselineStart.x + e.width - 1, baselineStart.y + e.ascent - 1}),
                              qcolor(*background));
        }
        // The base line is the lower edge of row y, so there is no - 1 here: the ascent fills rows
        // from y up, the descent those below y.
        drawPointText(painter_, QPointF(baselineStart.x, size_.height - baselineStart.y), font, cp850Text,
                      qcolor(color));
    });
}

TextExtent PainterCanvas::measureText(const Font& font, std::string_view cp850Text) const {
    // The device is passed so that the metrics follow its resolution, not the screen's. Heights
    // round up, but the 1e-3 keeps a rounding error from adding a row: 12.0004 gives 12, 12.3
    // gives 13.
    QFontMetricsF fm(pointFont(font), painter_.device());
    return {int(std::lround(fm.horizontalAdvance(toQString(cp850Text)))), int(std::ceil(fm.ascent() - 1e-3)),
            int(std::ceil(fm.descent() - 1e-3))};
}

void PainterCanvas::drawImage(const Image& image, const Rect& source, const Rect& target, RasterOp /*op*/) {
    Rect src = source.intersected({0, 0, image.width - 1, image.height - 1});
    if (src.isEmpty() || target.isEmpty())
        return;
    // The QImage borrows the pixels without copying them, so `image` must stay unchanged until the
    // drawing is done.
    QImage picture(reinterpret_cast<const uchar*>(image.pixels.data()), image.width, image.height,
                   QImage::Format_ARGB32);
    // Source rows count from the bottom too: in an image 10 high, rows 0 to 2 are the picture's
    // rows 7 to 9.
    QRectF from(src.x1, image.height - 1 - src.y2, src.width(), src.height());
    paint([&] { painter_.drawImage(cells(target), picture, from); });
}

}  // namespace host::qt
