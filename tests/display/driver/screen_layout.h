#pragma once
// What a user's screen holds besides the programs, laid out at an X server of the suite through a
// connection of its own: a panel along an edge that reserves its strip (a dock window with a strut,
// as a task bar is), and monitors side by side (RandR monitors). The panel lives as long as the
// connection that made it.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/display/driver/display_session.h"

namespace display_test {

class ScreenLayout {
public:
    // Connects to the display; false when it cannot (or the X library is missing).
    static std::unique_ptr<ScreenLayout> connect(const std::string& display);
    ~ScreenLayout();
    ScreenLayout(const ScreenLayout&) = delete;
    ScreenLayout& operator=(const ScreenLayout&) = delete;

    // Waits (bounded) until the window manager's event loop answers a request: a window's frame
    // extents, asked again at each pause. Openbox may leave the events that come while it starts
    // (a panel mapped, monitors set) unhandled until another event reaches it, so nothing is laid
    // out before it answers. False when it never does.
    bool windowManagerAnswers();

    // Maps a dock window of `height` pixels along the bottom edge of the part of the screen from x
    // to x + width, with a strut reserving it; waits (bounded) until the window manager's work area
    // leaves it out. False when it never does.
    bool addBottomPanel(int x, int width, int height);
    // The same along the whole left edge, `width` pixels wide.
    bool addLeftPanel(int width);
    // The window manager's work area (_NET_WORKAREA, its first desktop); invalid when none is set.
    ScreenRect workArea();

    // Splits the screen into monitors of these rectangles (RandR monitors, the first one primary,
    // the first one holding the server's output). False when the server refuses.
    bool setMonitors(const std::vector<ScreenRect>& monitors);

    // Where the X server shows the viewable window of that title (_NET_WM_NAME, UTF-8), in root
    // coordinates, its window manager's frame left out; invalid when there is none.
    ScreenRect windowTitled(const std::string& title);
    // The same with the window manager's frame (its title bar and borders) around it.
    ScreenRect windowWithFrame(const std::string& title);
    // The states the window manager gives that window (_NET_WM_STATE), by their atoms' names.
    std::vector<std::string> windowStates(const std::string& title);

    struct Connection;

private:
    // The viewable window of that title (XCB_WINDOW_NONE when there is none), as an X window id.
    unsigned viewableTitled(const std::string& title);
    explicit ScreenLayout(std::unique_ptr<Connection> c);
    // Maps a dock window at `place` that reserves the strip `strut` (_NET_WM_STRUT_PARTIAL's twelve
    // items) and waits (bounded) until the window manager's work area leaves it out.
    bool addPanel(const ScreenRect& place, const uint32_t (&strut)[12],
                  const std::function<bool(const ScreenRect&)>& leftOut);
    std::unique_ptr<Connection> c_;
};

}  // namespace display_test
