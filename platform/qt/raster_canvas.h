#pragma once
// The canvas of a window's backing image, of offscreen pages and of screenshots: a QImage drawn
// pixel by pixel where the runtime is exact about pixels (lines with both ends, boxes on their
// corner pixels, pictures scaled nearest-neighbour, the OR raster operation) and through Qt for
// text. Coordinates are y up; row height - 1 - y of the image is pixel row y (the one place where
// y turns round). The image is Format_RGB32: every pixel opaque, 0xFFRRGGBB, Qt's fastest format
// to paint and to show. Not thread-safe: used under the host lock.

#include <memory>
#include <string>

#include "platform/gfx/canvas.h"

class QImage;

namespace host::qt {

class RasterCanvas : public Canvas {
public:
    // A canvas of the given size, filled with `background`.
    explicit RasterCanvas(Size size, Rgb background = {255, 255, 255});
    ~RasterCanvas() override;

    Size size() const override;
    double unitsPerPoint() const override { return 96.0 / 72.0; }
    void setClip(std::optional<Rect> clip) override { clip_ = clip; }
    std::optional<Rect> clip() const override { return clip_; }
    void drawLine(Point from, Point to, const Pen& pen) override;
    void drawRect(const Rect& rect, const Pen& pen) override;
    void fillRect(const Rect& rect, Rgb color) override;
    void drawText(Point baselineStart, const Font& font, std::string_view cp850Text, Rgb color,
                  std::optional<Rgb> background) override;
    TextExtent measureText(const Font& font, std::string_view cp850Text) const override;
    void drawImage(const Image& image, const Rect& source, const Rect& target, RasterOp op) override;

    // A new size keeps the pixels at the lower-left (y up stays put); new room is `background`.
    void resize(Size size, Rgb background = {255, 255, 255});

    Rgb pixel(int x, int y) const;  // y up; the caller keeps x, y inside
    const QImage& qimage() const { return *image_; }
    // A copy as a host picture (for bitmaps and comparisons).
    Image toImage() const;
    // Writes the canvas as PNG; false when the file cannot be written.
    bool savePng(const std::string& path) const;

private:
    // The clip in force, inside the canvas; empty when nothing may be drawn.
    Rect effectiveClip() const;
    void plot(int x, int y, std::uint32_t argb, const Rect& clip);
    void line(Point a, Point b, const Pen& pen, const Rect& clip);

    // Held apart so that users of the canvas outside the Qt layer see no Qt type.
    std::unique_ptr<QImage> image_;
    std::optional<Rect> clip_;
};

}  // namespace host::qt
