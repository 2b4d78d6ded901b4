#include "platform/gui/drawing_area.h"

namespace host {

const Class& DrawingArea::classObject() const {
    static const Class c("HostDrawingArea", {&Window::classObject()});
    return c;
}

void DrawingArea::sizeChanged(SizeF oldSize) {
    // With y up, the distance from the top edge moves with the height.
    if (double grown = currentSize().height - oldSize.height; grown != 0)
        for (auto& child : childList()) {
            PointF at = child->currentPos();
            child->setPos({at.x, at.y + grown}, Repaint::no);
        }
    Window::sizeChanged(oldSize);
}

}  // namespace host
