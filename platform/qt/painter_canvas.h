#pragma once
// A canvas on any Qt painter whose device counts in the canvas's units: a PDF page written at
// 254 dpi counts 0.1 mm, the printer page unit. The painter and its device belong to the caller
// (the print job keeps one painter open across pages); the canvas only draws through it.
//
// Units are cells, as on the raster canvas: unit (x, y) covers [x, x + 1) x [y, y + 1) counted
// from the lower-left corner, y up. Fonts are sized in points against the device's resolution,
// so text keeps its true size at any resolution. Raster operations other than copy are not
// available on vector devices and draw as copy. Not thread-safe: used under the host lock.

#include <QPainter>

#include "platform/gfx/canvas.h"

namespace host::qt {

class PainterCanvas : public Canvas {
public:
    // `painter` must be active and outlive the canvas; `size` is the page in device units.
    PainterCanvas(QPainter& painter, Size size);

    Size size() const override { return size_; }
    double unitsPerPoint() const override;
    void setClip(std::optional<Rect> clip) override { clip_ = clip; }
    std::optional<Rect> clip() const override { return clip_; }
    void drawLine(Point from, Point to, const Pen& pen) override;
    void drawRect(const Rect& rect, const Pen& pen) override;
    void fillRect(const Rect& rect, Rgb color) override;
    void drawText(Point baselineStart, const Font& font, std::string_view cp850Text, Rgb color,
                  std::optional<Rgb> background) override;
    TextExtent measureText(const Font& font, std::string_view cp850Text) const override;
    void drawImage(const Image& image, const Rect& source, const Rect& target, RasterOp op) override;

private:
    // Runs one drawing inside the clip, leaving the painter's own state as it was.
    template <class Draw>
    void paint(Draw draw);
    // The centre of unit (x, y) in painter coordinates (y down).
    QPointF centre(Point p) const;
    QRectF cells(const Rect& r) const;
    void strokeLine(Point from, Point to, const Pen& pen);

    QPainter& painter_;
    Size size_;
    std::optional<Rect> clip_;
};

}  // namespace host::qt
