#pragma once
// Where the tool bar and the status bar of an application window stand, in the window's own
// coordinates. The window creates its bars here at its first show and moves them here after every
// size change, so they stand in one place before and after the first resize, and a maximised
// child window, which fills the child area between them, keeps the same distance from both.

#include "platform/gfx/geometry.h"

namespace host {
class Dialog;
}

struct BarPlace {
    host::PointF pos;
    host::SizeF size;
};

// Across the client region, its top edge on the top of the client region, right below the menu bar.
BarPlace appToolBarPlace(const host::Dialog& window, double height);
// Across the client region, its bottom edge on the bottom of the client region, right above the
// window's lower border.
BarPlace appStatusBarPlace(const host::Dialog& window, double height);
