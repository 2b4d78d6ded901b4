#pragma once
// The screen as the window system shows it, and the model's own picture of the same screen, for
// checking that the display never shows a state the model's render would not give.
//
// GUI thread, host lock held, display running.

#include <memory>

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
// synchronously (qt::render) at its place, bottom to top in the desktop's z-order.
Image renderScreen(Rgb background);

}  // namespace host::qt
