#pragma once
// A canvas that keeps every operation as data, for tests: "a box in colour 5 around the entry" is
// asserted on the recording, not on pixels. Each operation also reads back as a short line:
//
//   line c1 (9,9)-(110,9)            line c8 w2 dot (0,0)-(5,5)
//   box c5 (10,10,80,20)             outline, corners included
//   fill c15 (0,0,17,17)
//   text c1 8.Arial (3,3) "Hallo"    text c7 on c15 10.Arial bold (0,0) "x"
//   image 16x16 (0,0,15,15) -> (2,2,21,21) copy      ("or" for the OR raster operation)
//
// Colours print as the palette number of their RGB (the lowest number in 0..15 first, so white is
// c0 and black c7; -2, -47 are white too); other RGBs print as #rrggbb. Texts print as UTF-8.
// Text extents come from the Qt backend, as on a real canvas.

#include <optional>
#include <string>
#include <vector>

#include "platform/gfx/canvas.h"

namespace host {

struct CanvasOp {
    enum class Kind { line, rect, fill, text, image };
    Kind kind = Kind::line;
    Point from, to;                      // line
    Rect rect;                           // rect, fill, the target of image
    Pen pen;                             // line, rect
    Rgb color;                           // fill, text
    std::optional<Rgb> background;       // text
    Font font;                           // text
    std::string text;                    // text, code page 850
    Rect source;                         // image
    Size imageSize;                      // image
    RasterOp rasterOp = RasterOp::copy;  // image
    std::optional<Rect> clip;            // the clip in force when the operation was drawn

    std::string toString() const;
};

class RecordingCanvas : public Canvas {
public:
    explicit RecordingCanvas(Size size = {1024, 768}, double unitsPerPoint = 96.0 / 72.0);

    Size size() const override { return size_; }
    double unitsPerPoint() const override { return unitsPerPoint_; }
    void setClip(std::optional<Rect> clip) override { clip_ = clip; }
    std::optional<Rect> clip() const override { return clip_; }
    void drawLine(Point from, Point to, const Pen& pen) override;
    void drawRect(const Rect& rect, const Pen& pen) override;
    void fillRect(const Rect& rect, Rgb color) override;
    void drawText(Point baselineStart, const Font& font, std::string_view cp850Text, Rgb color,
                  std::optional<Rgb> background) override;
    TextExtent measureText(const Font& font, std::string_view cp850Text) const override;
    void drawImage(const Image& image, const Rect& source, const Rect& target, RasterOp op) override;

    const std::vector<CanvasOp>& ops() const { return ops_; }
    // One line per operation (toString), joined with "\n", no trailing newline.
    std::string listing() const;
    // The lines of the operations, for matchers such as Contains / ElementsAre.
    std::vector<std::string> lines() const;
    void clear() { ops_.clear(); }

private:
    Size size_;
    double unitsPerPoint_;
    std::optional<Rect> clip_;
    std::vector<CanvasOp> ops_;
};

// The short name of a colour in recordings: "c5", or "#rrggbb" for an RGB outside the palette.
std::string colorName(Rgb rgb);

}  // namespace host
