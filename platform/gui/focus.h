#pragma once
// Focus, display focus, the application window and the desktop.
//
// SetAppFocus(w) changes the focus at once (the query answers w immediately) and queues, when the
// frame (the nearest dialog) changes, display focus lost to the old frame and display focus
// gained to the new one, then focus lost to the old window and focus gained to the new one.
// Nothing is queued when the focus does not change. A window that is not created is refused;
// a disabled or hidden one is accepted (groups set the focus to such members).

#include <memory>

namespace host {

class Window;

// The window with the input focus, or nothing.
std::shared_ptr<Window> SetAppFocus();
// Gives w the focus; answers the window that had it.
std::shared_ptr<Window> SetAppFocus(const std::shared_ptr<Window>& w);

// Whether the focus is where a click of the user put it (a part that takes the focus on a click),
// rather than where the program set it.
bool focusChosenByClick();

// The frame that holds the display focus, or nothing.
std::shared_ptr<Window> activeFrame();
// Makes a frame the active one: brings it to the front of its siblings and queues the display
// focus events; the input focus moves into it when it lies elsewhere.
void activateFrame(const std::shared_ptr<Window>& frame);

// The application window: the desktop until one is set. Setting answers the previous one.
std::shared_ptr<Window> SetAppWindow();
std::shared_ptr<Window> SetAppWindow(const std::shared_ptr<Window>& w);

// The desktop: root of every parent chain, parent of the top-level windows; always created.
std::shared_ptr<Window> AppDesktop();

namespace detail {
// SetAppFocus for a click of the user into w (see focusChosenByClick).
void setFocusByClick(const std::shared_ptr<Window>& w);
// The active frame is going away (destroyed or minimised): activates the topmost other frame among
// `parent`'s children that takes input (created, visible, enabled, not minimised), else the frame
// around `parent`, so that the keyboard keeps a window.
void activateNextFrame(const std::shared_ptr<Window>& parent, const Window* leaving);
// Called by Window::destroy: forgets focus, frame, capture and modal state that point into it.
void forgetWindow(const Window* w);
}  // namespace detail

}  // namespace host
