#pragma once
// The screen as the window system shows it, and the model's own picture of the same screen, for
// checking that the display never shows a state the model's render would not give.
//
// GUI thread, host lock held, display running.

#include <memory>
#include <vector>

#include "platform/gfx/image.h"

namespace host {
class Window;
}

namespace host::qt {

// Where a window lies on the screen, in the screen's pixels from its top-left corner (y down).
struct ScreenRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};
ScreenRect screenRectOf(const std::shared_ptr<Window>& window);

// The primary screen read back from the window system (the X server's frame buffer under X11),
// after flushDisplay (display.h). A request on the same connection as the paints, so every paint handed over
// before is in it.
Image grabScreen();

// The model's picture of the screen: `background` with every showing top-level window rendered
// synchronously (qt::render) at its place, bottom to top in the desktop's z-order; of a window the
// window manager frames only the client region (replacedFrame, display.h).
Image renderScreen(Rgb background);
// Where renderScreen draws windows: the screen's rectangles of the showing top-level windows, less
// the frames the window manager's replace. What lies outside (the root window, a window manager's
// frames and other programs) is not the program's.
std::vector<ScreenRect> shownRects();

}  // namespace host::qt
