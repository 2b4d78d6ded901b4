#pragma once
// The surface a presentation space draws on: a window's backing image, an offscreen image, a PDF
// page, or a recording for tests. Coordinates are whole device units (pixels; 0.1 mm on a printer
// page) from the lower-left corner of the canvas, y up. A canvas knows nothing of palettes or
// attributes: the presentation space resolves them and hands over plain colours and pens.
//
// Canvases are not thread-safe: callers hold the host lock, as every drawing path does.

#include <atomic>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/gfx/font.h"
#include "platform/gfx/geometry.h"
#include "platform/gfx/image.h"
#include "platform/gfx/palette.h"

namespace host {

enum class LineType {
    solid,
    dot,
    shortDash,
    dashDot,
    doubleDot,
    longDash,
    dashDoubleDot,
    invisible,
    alternate
};

struct Pen {
    Rgb color;
    int width = 1;  // device units; 0 counts as 1
    LineType type = LineType::solid;
    friend bool operator==(const Pen&, const Pen&) = default;
};

// How picture pixels combine with the pixels under them.
enum class RasterOp {
    copy,   // the picture replaces the target (the Windows SRCCOPY)
    paint,  // picture OR target, per channel (SRCPAINT: the washed-out look of disabled buttons)
};

class Canvas {
public:
    virtual ~Canvas() = default;

    // Size in device units.
    virtual Size size() const = 0;
    // Device units per typographic point: 96/72 on screen canvases, 254/72 on a 0.1 mm page.
    virtual double unitsPerPoint() const = 0;

    // Every later operation leaves the pixels outside `clip` untouched; nothing = the whole canvas.
    virtual void setClip(std::optional<Rect> clip) = 0;
    virtual std::optional<Rect> clip() const = 0;

    // A line from `from` to `to`, both ends included; from == to sets that one pixel.
    virtual void drawLine(Point from, Point to, const Pen& pen) = 0;
    // The outline of a rectangle, on its border pixels.
    virtual void drawRect(const Rect& rect, const Pen& pen) = 0;
    // Every pixel of the rectangle.
    virtual void fillRect(const Rect& rect, Rgb color) = 0;
    // Text whose base line starts at `baselineStart`. The text is code page 850 and is converted
    // for drawing only; `background`, when given, first fills the text's cell.
    virtual void drawText(Point baselineStart, const Font& font, std::string_view cp850Text, Rgb color,
                          std::optional<Rgb> background) = 0;
    // The extent the same call of drawText covers, in this canvas's units.
    virtual TextExtent measureText(const Font& font, std::string_view cp850Text) const = 0;
    // The `source` pixels of `image` (y up from its bottom row, corners included) scaled to cover
    // `target` (corners included), nearest neighbour.
    virtual void drawImage(const Image& image, const Rect& source, const Rect& target, RasterOp op) = 0;

    // Grows with every drawing operation, so the display can tell that pixels changed (other
    // threads draw into a window's canvas under the host lock; this may be read without it).
    std::uint64_t changeCount() const { return changes_.load(std::memory_order_acquire); }

protected:
    void changed() { changes_.fetch_add(1, std::memory_order_acq_rel); }

private:
    std::atomic<std::uint64_t> changes_{0};
};

}  // namespace host
