#include "library/bars/app_bar_places.h"

#include "platform/gui/dialog.h"

// The client region, not the drawing area: at the first show the drawing area is not fitted yet,
// while the client region is the same before and after. Within it, not across the window's outer
// width: the window draws its border around the client region, and a bar stretched over it would
// cover the border and put what it holds at its right end (the scroll buttons, the size grip)
// under the window's right edge.

BarPlace appToolBarPlace(const host::Dialog& window, double height) {
    host::PointF client = window.clientPos();
    host::SizeF size = window.clientSize();
    return {{client.x, client.y + size.height - height}, {size.width, height}};
}

BarPlace appStatusBarPlace(const host::Dialog& window, double height) {
    // On the bottom of the client region, as the tool bar stands on its top: the child area above
    // keeps the same margin from either bar, not the window's lower border besides.
    return {window.clientPos(), {window.clientSize().width, height}};
}
