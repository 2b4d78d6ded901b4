/*
 * Draws lines, boxes, fills and pictures by writing 32-bit pixels into the rows of a QImage, and
 * text through a QPainter opened on the same image. The drawing methods first call changed(), then
 * keep to effectiveClip() and return when nothing is left of it. That clip is what holds the
 * writes inside the image, since plot and the row loops have no other bounds check. resize leaves
 * clip_ as it was, so the clip is cut to the canvas at each use.
 */
#include "platform/qt/raster_canvas.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <cstdlib>

#include "platform/qt/application.h"
#include "platform/qt/font_mapping.h"

namespace host::qt {

namespace {

std::uint32_t argb(Rgb c) {
    return 0xFF000000u | c.packed();
}

// Which steps of a line are set for each line type: a pattern of on/off runs along the line.
bool patternOn(LineType type, int step) {
    // Steps count pixels along the line's longer axis, not true length. dashDot repeats every 10
    // steps: 0 to 4 are on, 5 and 6 off, 7 on, 8 and 9 off.
    switch (type) {
        case LineType::solid:
            return true;
        case LineType::invisible:
            return false;
        case LineType::dot:
        case LineType::alternate:
            return step % 2 == 0;
        case LineType::shortDash:
            return step % 6 < 4;
        case LineType::longDash:
            return step % 12 < 9;
        case LineType::doubleDot:
            return step % 6 == 0 || step % 6 == 2;
        case LineType::dashDot:
            return step % 10 < 5 || step % 10 == 7;
        case LineType::dashDoubleDot:
            return step % 12 < 5 || step % 12 == 7 || step % 12 == 9;
    }
    return true;
}

}  // namespace

RasterCanvas::RasterCanvas(Size size, Rgb background)
    : image_(
          std::make_unique<QImage>(std::max(0, size.width), std::max(0, size.height), QImage::Format_RGB32)) {
    image_->fill(QColor(background.r, background.g, background.b));
}

// Defined here, where QImage is a complete type, because the unique_ptr has to delete it.
RasterCanvas::~RasterCanvas() = default;

Size RasterCanvas::size() const {
    return {image_->width(), image_->height()};
}

void RasterCanvas::resize(Size size, Rgb background) {
    QImage next(std::max(0, size.width), std::max(0, size.height), QImage::Format_RGB32);
    next.fill(QColor(background.r, background.g, background.b));
    // Growing from 100 to 150 rows draws the old image at row 50, below the new room; shrinking to
    // 60 draws it at row -40, so its top 40 rows are lost.
    QPainter p(&next);
    // Keep the lower-left corners together: the model counts from there.
    p.drawImage(0, next.height() - image_->height(), *image_);
    // The painter must let go of next before next is moved from.
    p.end();
    *image_ = std::move(next);
    changed();
}

Rect RasterCanvas::effectiveClip() const {
    // A canvas without pixels gives x2 = -1, an inverted rectangle, so callers test for empty
    // before they touch a row.
    Rect all{0, 0, image_->width() - 1, image_->height() - 1};
    return clip_ ? all.intersected(*clip_) : all;
}

void RasterCanvas::plot(int x, int y, std::uint32_t color, const Rect& clip) {
    if (clip.contains({x, y}))
        reinterpret_cast<std::uint32_t*>(image_->scanLine(image_->height() - 1 - y))[x] = color;
}

void RasterCanvas::line(Point a, Point b, const Pen& pen, const Rect& clip) {
    std::uint32_t color = argb(pen.color);
    int width = std::max(1, pen.width);
    int dx = std::abs(b.x - a.x), sx = a.x < b.x ? 1 : -1;
    int dy = -std::abs(b.y - a.y), sy = a.y < b.y ? 1 : -1;
    // Bresenham's walk, for any direction. e2 is taken once per step so that both tests below can
    // pass and give a diagonal move. From (0,0) to (3,1) err starts at 2 and the pixels are (0,0),
    // (1,0), (2,1), (3,1).
    int err = dx + dy;
    for (int step = 0;; ++step) {
        if (patternOn(pen.type, step)) {
            if (width == 1) {
                plot(a.x, a.y, color, clip);
            } else {
                // The division rounds towards zero, so an even width leans right and up: width 3
                // covers -1 to 1, width 4 covers -1 to 2.
                int lo = -(width - 1) / 2;
                for (int i = lo; i < lo + width; ++i)
                    for (int j = lo; j < lo + width; ++j)
                        plot(a.x + i, a.y + j, color, clip);
            }
        }
        // Tested after plotting, so the end pixel is drawn and a line of one point still sets it.
        if (a == b)
            break;
        int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            a.x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            a.y += sy;
        }
    }
}

void RasterCanvas::drawLine(Point from, Point to, const Pen& pen) {
    changed();
    Rect clip = effectiveClip();
    if (!clip.isEmpty())
        line(from, to, pen, clip);
}

void RasterCanvas::drawRect(const Rect& r, const Pen& pen) {
    changed();
    Rect clip = effectiveClip();
    if (clip.isEmpty() || r.isEmpty())
        return;
    // Each side is a line of its own, so the dash pattern starts afresh at every corner.
    line({r.x1, r.y1}, {r.x2, r.y1}, pen, clip);
    line({r.x2, r.y1}, {r.x2, r.y2}, pen, clip);
    line({r.x2, r.y2}, {r.x1, r.y2}, pen, clip);
    line({r.x1, r.y2}, {r.x1, r.y1}, pen, clip);
}

void RasterCanvas::fillRect(const Rect& rect, Rgb color) {
    changed();
    Rect r = rect.intersected(effectiveClip());
    // An inverted rectangle would have each row filled backwards, out of the image.
    if (r.isEmpty())
        return;
    std::uint32_t c = argb(color);
    for (int y = r.y1; y <= r.y2; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(image_->scanLine(image_->height() - 1 - y));
        std::fill(row + r.x1, row + r.x2 + 1, c);
    }
}

void RasterCanvas::drawText(Point baselineStart, const Font& font, std::string_view cp850Text, Rgb color,
                            std::optional<Rgb> background) {
    changed();
    Rect clip = effectiveClip();
    if (clip.isEmpty() || cp850Text.empty())
        return;
    if (background) {
        TextExtent e = measureText(font, cp850Text);
        fillRect({baselineStart.x, baselineStart.y - e.descent, baselineStart.x + e.width - 1,
                  baselineStart.y + e.ascent - 1},
                 *background);
    }
    QPainter p(image_.get());
    // Qt's clip counts rows downwards, so the upper edge y2 gives the top: with 100 rows and y2 =
    // 19 it starts at image row 80.
    p.setClipRect(QRect(clip.x1, image_->height() - 1 - clip.y2, clip.width(), clip.height()));
    p.setRenderHint(QPainter::TextAntialiasing);
    // Row y holds the lowest pixels that stand on the base line, so the base line itself is the
    // lower edge of that row: image y = height - y.
    drawScreenText(p, QPoint(baselineStart.x, image_->height() - baselineStart.y), font, cp850Text,
                   QColor(color.r, color.g, color.b));
}

TextExtent RasterCanvas::measureText(const Font& font, std::string_view cp850Text) const {
    return qt::screenTextMeasure().extent(font, cp850Text);
}

void RasterCanvas::drawImage(const Image& image, const Rect& source, const Rect& target, RasterOp op) {
    changed();
    Rect src = source.intersected({0, 0, image.width - 1, image.height - 1});
    Rect r = target.intersected(effectiveClip());
    if (src.isEmpty() || r.isEmpty())
        return;
    // Scaled by the whole target, not by the clipped r, so that a clip hides part of the picture
    // without shifting it. Two source columns on four target columns are read as 0, 0, 1, 1.
    int tw = target.width(), th = target.height();
    for (int y = r.y1; y <= r.y2; ++y) {
        // The source pixel whose centre is nearest: scale the target pixel's centre.
        int sy = src.y1 + int((y - target.y1 + 0.5) * src.height() / th);
        auto* row = reinterpret_cast<std::uint32_t*>(image_->scanLine(image_->height() - 1 - y));
        for (int x = r.x1; x <= r.x2; ++x) {
            int sx = src.x1 + int((x - target.x1 + 0.5) * src.width() / tw);
            std::uint32_t s = image.pixelAt(sx, sy);
            if ((s >> 24) == 0)  // transparent pixels of a picture leave the target alone
                continue;
            // paint ORs the colours, so blue 0x0000FF on green 0x00FF00 gives 0x00FFFF; any other
            // operation replaces the pixel.
            row[x] = op == RasterOp::paint ? (row[x] | s | 0xFF000000u) : (s | 0xFF000000u);
        }
    }
}

Rgb RasterCanvas::pixel(int x, int y) const {
    return Rgb::fromPacked(
        reinterpret_cast<const std::uint32_t*>(image_->constScanLine(image_->height() - 1 - y))[x] &
        0xFFFFFF);
}

Image RasterCanvas::toImage() const {
    Image out(image_->width(), image_->height());
    for (int row = 0; row < image_->height(); ++row) {
        auto* line = reinterpret_cast<const std::uint32_t*>(image_->constScanLine(row));
        std::copy(line, line + image_->width(), out.pixels.begin() + std::size_t(row) * image_->width());
    }
    return out;
}

bool RasterCanvas::savePng(const std::string& path) const {
    return image_->save(QString::fromStdString(path), "PNG");
}

}  // namespace host::qt
