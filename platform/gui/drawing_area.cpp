#include "platform/gui/drawing_area.h"

namespace host {

const Class& DrawingArea::classObject() const {
    static const Class c("HostDrawingArea", {&Window::classObject()});
    return c;
}

}  // namespace host
