#pragma once
// What the Windows API wrappers of the class library ask of windows: system metrics, the topmost
// child, coordinate conversion and a handful of device-context calls.
//
// The display connects these hooks once it exists. Until then, and in tests that do not install
// their own, each answers a fixed default, as Windows would answer for a handle that names no window:
//   system metric 4 (caption height) 19, 0 (screen width) 1024, 1 (screen height) 768, any other 0;
//   topmost child 0 (none); client-to-screen and screen-to-client false, the point unchanged;
//   device context 0, release 0, frame and focus rectangle 0, stock object 0, delete 0;
//   system colour: the classic Windows scheme (15, button face, is 0xC0C0C0), 0 beyond index 24;
//   background colour 0xFFFFFFFF (the invalid colour).
// Window handles are the numbers the window model hands out; colours are 0x00BBGGRR.
// The hooks are called on the caller's thread, without a lock of this module held.

#include <functional>

namespace host::window_hooks {

inline constexpr int kCaptionHeight = 4;
inline constexpr long kInvalidColor = 0xFFFFFFFF;

struct Point {
    long x = 0;
    long y = 0;
};

struct Rect {
    long left = 0;
    long top = 0;
    long right = 0;
    long bottom = 0;
};

// An empty member keeps the default of that query.
struct Hooks {
    std::function<long(int index)> systemMetric;
    std::function<long(long window)> topWindow;
    std::function<bool(long window, Point& point)> clientToScreen;
    std::function<bool(long window, Point& point)> screenToClient;
    std::function<long(long window)> getDC;
    std::function<long(long window, long dc)> releaseDC;
    std::function<long(long dc, const Rect& rect, long brush)> frameRect;
    std::function<long(long dc, const Rect& rect)> drawFocusRect;
    std::function<long(int index)> stockObject;
    std::function<long(long object)> deleteObject;
    std::function<long(int index)> sysColor;
    std::function<long(long dc, long color)> setBackColor;
};

// Replaces every hook at once; answers the set it replaces, so a test can put it back.
Hooks install(Hooks hooks);

long systemMetric(int index);
long topWindow(long window);
bool clientToScreen(long window, Point& point);
bool screenToClient(long window, Point& point);
long getDC(long window);
long releaseDC(long window, long dc);
long frameRect(long dc, const Rect& rect, long brush);
long drawFocusRect(long dc, const Rect& rect);
long stockObject(int index);
long deleteObject(long object);
long sysColor(int index);
long setBackColor(long dc, long color);

}  // namespace host::window_hooks
