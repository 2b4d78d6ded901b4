/*
 * Re-anchors the children with the old size first, then runs the base window's own resize
 * handling.
 */
#include "platform/gui/drawing_area.h"

namespace host {

const Class& DrawingArea::classObject() const {
    static const Class c("HostDrawingArea", {&Window::classObject()});
    return c;
}

void DrawingArea::sizeChanged(SizeF oldSize) {
    keepChildrenAtTop(oldSize);
    Window::sizeChanged(oldSize);
}

}  // namespace host
