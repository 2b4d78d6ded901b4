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
    void drawn(const Rect& canvasRect) override;

private:
    std::weak_ptr<Window> window_;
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
