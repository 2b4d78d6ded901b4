#pragma once
// A top-level host window shown in a Qt window of its own, with the mouse moved over it by hand:
// for checking what the display shows without a window system (offscreen Qt) and without Qt's
// types. Lives on the GUI thread; REQUIRES the host lock for every call, as the Qt window does.

#include <memory>

#include "platform/qt/display_pointer.h"

namespace host {
class Window;
}

namespace host::qt {

class QtWindow;

class ShownWindow {
public:
    explicit ShownWindow(std::weak_ptr<Window> top);
    ~ShownWindow();
    ShownWindow(const ShownWindow&) = delete;
    ShownWindow& operator=(const ShownWindow&) = delete;

    // Moves the mouse to (x, y) in the Qt window, counted from its top-left corner, y down.
    void moveMouse(double x, double y);
    // The pointer the Qt window shows now.
    PointerLook pointer() const;
    // Applies what changed in the host window.
    void sync();

private:
    std::unique_ptr<QtWindow> window_;
};

}  // namespace host::qt
