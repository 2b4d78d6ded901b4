#pragma once
// The one input translation layer: user actions become the runtime's events for the right
// window. The Qt display feeds it real input; tests feed it the same way, then run the queue
// (host::test::settle()).
//
// Keys go to the focus window, after the application-wide key bindings. Mouse actions go to the
// window under the pointer (positions in that window's coordinates, y up), or to the window that
// captures the mouse. Input reaches only enabled windows of enabled ancestors, and while a window
// is application-modal only that window and the windows inside it. Native effects (a button
// pressed, a title bar dragged) happen here, before the events are queued.
//
// Every function requires the host lock, except shiftDown() and ctrlDown().

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/gui/window_geometry.h"

namespace host {

class Window;

namespace input {

enum class Button { left = 1, right = 2, middle = 3 };
// When the user acted, in platform clock milliseconds; nothing = now. A button pressed before
// the target window was last enabled (a click queued while the program was busy) is dropped.
using Timestamp = std::optional<std::int64_t>;

// A key press with its runtime key code (modifiers included).
void key(int code);

// The Shift and Ctrl keys as the display (or a test) reports them; the queries are safe from any
// thread without the host lock.
void setModifiers(bool shift, bool ctrl);
bool shiftDown();
bool ctrlDown();

// Positions in the coordinates of `w` (any window; converted to the desktop and hit-tested).
void press(const std::shared_ptr<Window>& w, PointF p, Button b = Button::left, Timestamp t = {});
void release(const std::shared_ptr<Window>& w, PointF p, Button b = Button::left, Timestamp t = {});
void move(const std::shared_ptr<Window>& w, PointF p);
// Press and release; a left click also queues the click event.
void click(const std::shared_ptr<Window>& w, PointF p, Button b = Button::left, Timestamp t = {});
// A click, then the second press with the double-click event, and its release.
void doubleClick(const std::shared_ptr<Window>& w, PointF p);
// Press at `from`, motion in a few steps to `to`, release there.
void drag(const std::shared_ptr<Window>& w, PointF from, PointF to, Button b = Button::left);
// The frame's close button: queues the close event to the frame.
void close(const std::shared_ptr<Window>& frame);
// The user resizes a frame to a new outer size (keeping its upper-left corner where the display
// does: the lower-left position is the caller's).
void resize(const std::shared_ptr<Window>& frame, SizeF size);

// The mouse wheel over a point of `w` turned by `notches` (positive: away from the user).
void wheel(const std::shared_ptr<Window>& w, PointF p, int notches);

// The same in desktop coordinates, for the display.
void pressAt(PointF desktop, Button b, Timestamp t = {});
void releaseAt(PointF desktop, Button b, Timestamp t = {});
void moveAt(PointF desktop);
void wheelAt(PointF desktop, int notches);
// The pointer left the program's windows for the bare screen (or another program's window): a
// motion event at the desktop, so that what follows the pointer (a tooltip) sees it gone. Nothing
// while a button is held down (a drag goes on outside).
void pointerLeft();
// The second press of a double click (Qt reports it instead of a press).
void doubleClickAt(PointF desktop, Button b, Timestamp t = {});

}  // namespace input
}  // namespace host
