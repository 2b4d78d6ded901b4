#pragma once
// Where a presentation space draws: a window's drawing area inside its top-level window's backing
// canvas, an offscreen image, or a printer page. The window model implements Device for its
// windows; CanvasDevice serves a whole canvas (images, pages, tests).

#include <memory>
#include <optional>
#include <vector>

#include "platform/gfx/canvas.h"
#include "platform/gfx/geometry.h"

namespace host {

enum class PageUnits {
    pixels,           // windows and images
    tenthMillimetre,  // printer pages: 0.1 mm, y up from the paper's lower-left corner
};

class Device {
public:
    virtual ~Device() = default;

    // The canvas to draw on, or nullptr when there is none (a window not created, hidden or
    // destroyed): the presentation space then draws nothing and reports no error.
    virtual Canvas* canvas() = 0;
    // Where the device's {0, 0} lies on the canvas, in canvas units.
    virtual Point origin() const = 0;
    // The device's own size in page units (a window's drawing area, the paper).
    virtual Size size() const = 0;
    // The part of the canvas drawing may touch, in canvas units; by default the device's own
    // rectangle (so a child window never draws over its parent's border).
    virtual Rect clip() const { return Rect::fromPosSize(origin(), size()); }
    // Parts of `clip` that drawing must leave as they are, in canvas units: windows lying on top
    // of a window that clips its siblings. None by default.
    virtual std::vector<Rect> clipHoles(const Rect& /*clip*/) const { return {}; }
    virtual PageUnits units() const { return PageUnits::pixels; }
    // Called after each drawing operation with the canvas rectangle it may have changed, already
    // clipped, so the owner can show the new pixels (the window marks its backing image dirty).
    virtual void drawn(const Rect& /*canvasRect*/) {}
};

// A device covering a whole canvas. The canvas is shared: it lives as long as a device holds it.
class CanvasDevice : public Device {
public:
    explicit CanvasDevice(std::shared_ptr<Canvas> canvas, PageUnits units = PageUnits::pixels)
        : canvas_(std::move(canvas)), units_(units) {}

    Canvas* canvas() override { return canvas_.get(); }
    Point origin() const override { return {0, 0}; }
    Size size() const override { return canvas_ ? canvas_->size() : Size{}; }
    PageUnits units() const override { return units_; }

private:
    std::shared_ptr<Canvas> canvas_;
    PageUnits units_;
};

// A device on part of a canvas, placed by its owner: a window's drawing area inside its top-level
// window's canvas. Origin, size and clip change as the window moves; the canvas may be swapped
// (a resized backing image) or dropped (nothing is drawn).
class RegionDevice : public Device {
public:
    RegionDevice(std::shared_ptr<Canvas> canvas, Point origin, Size size)
        : canvas_(std::move(canvas)), origin_(origin), size_(size) {}

    Canvas* canvas() override { return canvas_.get(); }
    Point origin() const override { return origin_; }
    Size size() const override { return size_; }
    // The set clip, else the region's own rectangle.
    Rect clip() const override { return clip_ ? *clip_ : Device::clip(); }

    void setCanvas(std::shared_ptr<Canvas> canvas) { canvas_ = std::move(canvas); }
    void setOrigin(Point origin) { origin_ = origin; }
    void setSize(Size size) { size_ = size; }
    // Canvas units; nothing = the region's own rectangle.
    void setClip(std::optional<Rect> clip) { clip_ = clip; }

private:
    std::shared_ptr<Canvas> canvas_;
    Point origin_;
    Size size_;
    std::optional<Rect> clip_;
};

}  // namespace host
