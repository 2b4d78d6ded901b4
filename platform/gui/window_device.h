#pragma once

#include <functional>
#include <memory>

#include "platform/gfx/device.h"

namespace host {

class Window;

// Where a window's presentation spaces draw: its rectangle inside the top-level window's backing
// canvas, clipped to every ancestor. No canvas while the window is not created or not showing.
class WindowDevice : public Device {
public:
    explicit WindowDevice(std::weak_ptr<Window> window) : window_(std::move(window)) {}

    Canvas* canvas() override;
    Point origin() const override;
    Size size() const override;
    Rect clip() const override;
    // Outside a paint, the showing windows on top of this one, or of a window around it, that
    // clipSiblings (or being a frame) keeps the drawing out of.
    std::vector<Rect> clipHoles(const Rect& clip) const override;
    void drawn(const Rect& canvasRect) override;

private:
    std::weak_ptr<Window> window_;
};

// While it lives, what the calling thread draws on the windows of the top-level window `top` lands
// in `picture` instead of top's backing canvas, and top counts as unchanged: a picture of the window
// (for a comparison with the screen) is painted without touching what the window shows. Other
// threads keep drawing on the backing canvas. One per thread at a time; top must outlive it.
class PictureScope {
public:
    PictureScope(const Window& top, std::shared_ptr<Canvas> picture);
    ~PictureScope();
    PictureScope(const PictureScope&) = delete;
    PictureScope& operator=(const PictureScope&) = delete;

    // True while the calling thread paints a picture.
    static bool active();

private:
    friend class WindowDevice;
    const Window* top_;
    std::shared_ptr<Canvas> picture_;
};

namespace detail {
// Makes the backing canvas of a top-level window; the default records (headless), the display
// installs the Qt raster canvas.
using CanvasFactory = std::function<std::shared_ptr<Canvas>(Size)>;
void setCanvasFactory(CanvasFactory factory);
std::shared_ptr<Canvas> makeCanvas(Size size);
// Called when a backing canvas changed, from any thread; the display shows it again.
void setCanvasChangedHook(std::function<void()> hook);
void canvasChanged();
}  // namespace detail

}  // namespace host
