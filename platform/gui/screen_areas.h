#pragma once
// The monitors the desktop is shown on, each with its work area: the part that panels (a task bar,
// a dock) leave free. In desktop coordinates: x from the desktop's left edge, y up from its bottom
// edge; a monitor beside the desktop's own has positions outside the desktop's size.
//
// Headless there is one monitor, the desktop, all of it free; the display installs the window
// system's monitors. GUI thread, host lock held.

#include <functional>
#include <memory>
#include <vector>

#include "platform/gui/window_geometry.h"

namespace host {

class Window;

struct ScreenRectF {
    PointF pos;  // lower-left corner
    SizeF size;

    double right() const { return pos.x + size.width; }
    double top() const { return pos.y + size.height; }
};

struct ScreenArea {
    ScreenRectF whole;
    ScreenRectF work;
};

// Every monitor, the primary one first.
std::vector<ScreenArea> screenAreas();

// The monitor a rectangle lies on: the one that holds the most of it; for a rectangle on none of
// them (off every edge), the one nearest to its centre.
ScreenArea screenAreaOf(const ScreenRectF& rect);
// The monitor a window lies on, by its rectangle on the desktop; the primary one for nothing or a
// window not created.
ScreenArea screenAreaOf(const std::shared_ptr<Window>& window);

// Where the monitors come from; an empty source (or an empty answer) gives the desktop alone.
void setScreenAreaSource(std::function<std::vector<ScreenArea>()> source);

}  // namespace host
