#pragma once
// Where the tool bar and the status bar of a window stand, in the window's own coordinates, which
// count from its outer corner: inside its border, across its client region. The window creates its
// bars here and moves them here after every size change, so they stand in one place before and
// after the first resize; a maximised child window of an application window, which fills the child
// area between its bars, keeps the same distance from both.

#include "platform/gfx/geometry.h"

namespace host {
class Dialog;
}

struct BarPlace {
    host::PointF pos;
    host::SizeF size;
};

// An application window's tool bar: across the client region, its top edge on the top of the
// client region, right below the menu bar.
BarPlace appToolBarPlace(const host::Dialog& window, double height);
// A dialog's tool bar: right above the drawing area, which the dialog has shrunk by the bar's
// height, and as wide, so on the top of the client region and across it.
BarPlace dialogToolBarPlace(const host::Dialog& dialog, double height);
// The status bar of an application window or of a dialog in an application mode: across the
// client region, its bottom edge on the bottom of the client region, right above the window's
// lower border.
BarPlace statusBarPlace(const host::Dialog& window, double height);
