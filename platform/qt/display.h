#pragma once
// The display: every showing top-level host window in a Qt window of its own, Qt's input fed to
// the input layer, and Qt's event loop joined to AppEvent (while the host queue is empty the GUI
// thread runs Qt's loop; a post or drawing from another thread wakes it). Without it the window
// model runs headless: windows draw into recording canvases and nothing reaches a screen.
//
// Start it on the GUI thread with the host lock held; everything here runs on that thread.

#include <memory>
#include <string>

namespace host {
class Window;
}

namespace host::qt {

class RasterCanvas;

// Makes the Qt application if needed, gives top-level windows raster canvases from now on (and to
// those already there), sets the desktop to the screen's available size and joins the loops.
void startDisplay();
void stopDisplay();
bool displayRunning();

// Shows what changed: new, moved, retitled and repainted top-level windows, and hides those that
// went (see windowsLeaving). AppEvent does this before it waits; tests call it to see the windows
// at once.
void syncDisplay();

// Whether the Qt windows of top-level windows that went are still kept (hidden) for the input the
// window system handed them before they went: a key typed as a box closed is the user's all the
// same, for the window that has the focus now.
bool windowsLeaving();
// Lets Qt deliver everything the window system has sent up to now, after a round trip to it, and
// then lets go of the windows kept so. Call it without the host lock: Qt's handlers take it.
void deliverToLeavingWindows();

// Raises the Qt window of the active frame's top-level window and gives it the keyboard at the next
// sync, also when it had them already (the window system moved another window over it).
void raiseActiveWindow();

// Makes the window system show what the model holds now: syncs, then paints every Qt window whose
// picture changed at once (not at Qt's next update request) and hands the pixels over. Handles
// what the window system sent but delivers no input.
void flushDisplay();

// Lets Qt handle what the window system sent, waiting at most `milliseconds` for it. Call it
// without the host lock: Qt's handlers take it.
void processDisplayEvents(int milliseconds);

// The window system's id of the Qt window showing a top-level window (an X11 window id), 0 when
// it is not shown.
unsigned long nativeWindowId(const std::shared_ptr<Window>& top);

// The top-level window whose Qt window the window system gives the keyboard, null while it gives
// it to none of ours (keys typed then are lost).
std::shared_ptr<Window> keyboardWindow();

// Whether the window system shows the Qt window of a top-level window (mapped and exposed).
bool windowExposed(const std::shared_ptr<Window>& top);
// Whether it shows those of every showing top-level window.
bool everyShowingWindowExposed();

// The part of a top-level window's own frame that the window system's frame replaces: the
// application window with a title bar is shown in a frame of the window manager (its title, its
// buttons, its choice of the active window), its client region alone in the Qt window. Zero for
// every other window, which is shown frameless with the frame the host draws.
struct ReplacedFrame {
    int side = 0;
    int top = 0;
};
ReplacedFrame replacedFrame(const Window& top);
// The window manager's frame around a top-level window's Qt window, its height above the client
// region in pixels (0 without a window manager or for a frameless window); and whether the window
// system has given that window the keyboard.
int windowManagerFrameTop(const std::shared_ptr<Window>& top);
bool windowSystemActive(const std::shared_ptr<Window>& top);

// Paints a top-level window with everything inside it (its own look and the library's painting,
// synchronously) onto a new raster canvas, and answers it. Works headless (offscreen Qt). The live
// window is left as it was: its backing canvas, what it shows and the event queue stay untouched;
// what painting posts is dropped. So a picture compared with the screen never repaints the screen
// it is compared with.
std::shared_ptr<RasterCanvas> render(const std::shared_ptr<Window>& top);
// The same, written as a PNG file; false when the file cannot be written.
bool renderToPng(const std::shared_ptr<Window>& top, const std::string& path);

}  // namespace host::qt
