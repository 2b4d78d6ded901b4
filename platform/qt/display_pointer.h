#pragma once
// The mouse pointer the display shows over a window: the one the window or its nearest ancestor
// set with setPointer, else the system's arrow.

#include <memory>
#include <string>

class QCursor;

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

enum class PointerShape { arrow, picture, other };

// What a cursor looks like, in terms that need no Qt types.
struct PointerLook {
    PointerShape shape = PointerShape::arrow;
    int width = 0;  // of the picture; 0 for the system's shapes
    int height = 0;
    int hotX = 0;  // the point that acts, from the picture's top-left corner
    int hotY = 0;
};
PointerLook lookOf(const QCursor& cursor);
PointerLook lookOf(const PointerChoice& choice);

}  // namespace host::qt
