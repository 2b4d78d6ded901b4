#include "library/bars/app_bar_places.h"

#include "platform/gui/dialog.h"

BarPlace appToolBarPlace(const host::Dialog& window, double height) {
    // The client region, not the drawing area: at the first show the drawing area is not fitted
    // yet, while the client region is the same before and after.
    double top = window.clientPos().y + window.clientSize().height;
    return {{0, top - height}, {window.currentSize().width, height}};
}

BarPlace appStatusBarPlace(const host::Dialog& window, double height) {
    // On the bottom of the client region, as the tool bar stands on its top: the child area above
    // keeps the same margin from either bar, not the window's lower border besides.
    return {{0, window.clientPos().y}, {window.currentSize().width, height}};
}
