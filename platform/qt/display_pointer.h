#pragma once
// The mouse pointer the display shows over a window: the one the window or its nearest ancestor
// set with setPointer, else the system's arrow.

#include <QCursor>
#include <memory>
#include <string>

namespace host {
class Window;
}

namespace host::qt {

struct PointerChoice {
    int kind = 0;  // 0 the arrow, 1 a resource pointer, 2 a system pointer
    std::string module;
    int id = 0;
    bool operator==(const PointerChoice&) const = default;
};

// The pointer set on w or its nearest ancestor that set one. REQUIRES: the host lock.
PointerChoice pointerOf(const std::shared_ptr<Window>& w);

// The Qt cursor for a choice: resource pointers from the picture tables, the system pointer 1 and
// anything that cannot be found as Qt's arrow.
QCursor cursorFor(const PointerChoice& choice);

}  // namespace host::qt
