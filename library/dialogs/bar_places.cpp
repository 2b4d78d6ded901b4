#include "library/dialogs/bar_places.h"

#include "platform/gui/dialog.h"

// Within the client region, not from the window's outer corner or across its outer width: the
// window draws its border around the client region, and a bar standing on it would cover the
// border at the left and leave a strip of the client region bare at the right, and under a window
// manager, whose frame takes the border's place, lose what it holds at either end (the first tool
// button, the scroll buttons, the size grip) under that frame.

BarPlace appToolBarPlace(const host::Dialog& window, double height) {
    // The client region, not the drawing area: at the first show the drawing area is not fitted
    // yet, while the client region is the same before and after.
    host::PointF client = window.clientPos();
    host::SizeF size = window.clientSize();
    return {{client.x, client.y + size.height - height}, {size.width, height}};
}

BarPlace dialogToolBarPlace(const host::Dialog& dialog, double height) {
    // The drawing area stands in the client region, so its left edge and width are the client
    // region's, and it is fitted before the bar is made.
    host::PointF area = dialog.drawingArea()->currentPos();
    host::SizeF size = dialog.drawingArea()->currentSize();
    return {{area.x, area.y + size.height}, {size.width, height}};
}

BarPlace statusBarPlace(const host::Dialog& window, double height) {
    // On the bottom of the client region, as the tool bar stands on its top: the child area above
    // keeps the same margin from either bar, not the window's lower border besides.
    return {window.clientPos(), {window.clientSize().width, height}};
}
